#pragma once

#include <QMainWindow>
#include <QTranslator>

class CTitleFrame;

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
    // The panels, in declaration order. Each is a QWidget here until its class is in the build;
    // MainWindow only places and names them.
    QWidget *switcher = nullptr;     // CSwitcherFrame
    QWidget *connectFrame = nullptr; // CConnectFrame
    QWidget *debuger = nullptr;      // CDebugerFrame
    QWidget *splice = nullptr;       // spliceframe
    QTranslator translator;
};
