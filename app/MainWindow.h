#pragma once

#include <QMainWindow>
#include <QTranslator>

class BusyGuard;
class CConnectFrame;
class CDebugerFrame;
class CSwitcherFrame;
class CTitleFrame;
class spliceframe;

// The one top-level window: a frameless, fixed-size column of the title bar and the panels. It owns
// the application's translator and swaps it when the title bar asks for another language.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    static constexpr int WindowWidth = 780;
    static constexpr int WindowHeight = 730;

public slots:
    void onChangeLang(int language);

protected:
    void changeEvent(QEvent *event) override;

private:
    void createPanels();
    void layOut();
    void nameWidgets();

    QWidget *central = nullptr;
    CTitleFrame *titleFrame = nullptr;
    CSwitcherFrame *switcher = nullptr;
    CConnectFrame *connectFrame = nullptr;
    CDebugerFrame *debuger = nullptr;
    spliceframe *splice = nullptr;
    BusyGuard *busyGuard = nullptr; // owned by the window
    QTranslator translator;
};
