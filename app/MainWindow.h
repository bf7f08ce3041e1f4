#pragma once

#include <QMainWindow>
#include <QTranslator>

class BusyGuard;
struct Preset;

class CConnectFrame;
class CPresetDialog;
class CDebugerFrame;
class ConsoleSplitter;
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
    void onPresets();

protected:
    void changeEvent(QEvent *event) override;

private:
    void createPanels();
    void layOut();
    void nameWidgets();
    // The current routes and wall settings, gathered from the adapter and the panels that show them.
    bool currentPreset(Preset &preset, QString &why) const;
    void showPreset(const Preset &preset);

    QWidget *central = nullptr;
    CTitleFrame *titleFrame = nullptr;
    CSwitcherFrame *switcher = nullptr;
    CConnectFrame *connectFrame = nullptr;
    CDebugerFrame *debuger = nullptr;
    ConsoleSplitter *consoleSplitter = nullptr;
    spliceframe *splice = nullptr;
    BusyGuard *busyGuard = nullptr; // owned by the window
    CPresetDialog *presetDialog = nullptr;
    QTranslator translator;
};
