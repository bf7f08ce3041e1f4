#include "MainWindow.h"

#include "app/BusyGuard.h"
#include "app/ConsoleSplitter.h"
#include "app/CTitleFrame.h"
#include "panels/CConnectFrame.h"
#include "panels/CDebugerFrame.h"
#include "panels/CPresetDialog.h"
#include "panels/CSwitcherFrame.h"
#include "panels/spliceframe.h"
#include "protocol/protocoladapter.h"
#include "settings/LogCategory.h"
#include "settings/SettingsSnapshot.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

namespace {

const char *const SimplifiedFile = "/Lang/zh_cn.qm";
const char *const TraditionalFile = "/Lang/zh_tw.qm";

// The translation of a language number; English and unknown numbers have none.
QString translationPath(int language)
{
    switch (language) {
    case 0: return QDir::currentPath() + QLatin1String(SimplifiedFile);
    case 1: return QDir::currentPath() + QLatin1String(TraditionalFile);
    default: return QString();
    }
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    // Before any panel exists, so their constructors already see translated texts.
    const QString file = translationPath(settingsSnapshot().langType);
    if (!file.isEmpty()) {
        qCDebug(lcMatrix).noquote() << QStringLiteral("Lang File ") + file;
        if (translator.load(file))
            QApplication::installTranslator(&translator);
    }

    setWindowFlags(Qt::FramelessWindowHint);
    setFixedSize(WindowWidth, WindowHeight);
    createPanels();
    layOut();
    nameWidgets();
    busyGuard = new BusyGuard(this);
    connect(busyGuard, &BusyGuard::cancelledByOperator, connectFrame, &CConnectFrame::noteWaitCancelled);

    connect(titleFrame, SIGNAL(changLang(int)), this, SLOT(onChangeLang(int)));
    connect(titleFrame, SIGNAL(presetsRequested()), this, SLOT(onPresets()));
}

MainWindow::~MainWindow()
{
    // This order: panels that save what they keep in memory do it here, after the event loop.
    delete titleFrame;
    titleFrame = nullptr;
    delete splice;
    splice = nullptr;
    delete switcher;
    switcher = nullptr;
    delete connectFrame;
    connectFrame = nullptr;
    delete debuger;
    debuger = nullptr;
    delete central;
    central = nullptr;
}

void MainWindow::createPanels()
{
    // Creation order matters: the splice panel connects to the adapter's status signal before the
    // connection panel can open a link. Every panel is made a child of the central widget at once:
    // under the application's style sheet each change of parent polishes the whole panel again.
    central = new QWidget(this);
    titleFrame = new CTitleFrame(central);
    splice = new spliceframe(central);
    consoleSplitter = new ConsoleSplitter(central);
    switcher = new CSwitcherFrame(consoleSplitter->aboveParent());
    connectFrame = new CConnectFrame(central);
    debuger = new CDebugerFrame(consoleSplitter);
    consoleSplitter->setPanels(switcher, debuger);
}

void MainWindow::layOut()
{
    auto *row = new QHBoxLayout;
    row->addWidget(connectFrame);
    row->addWidget(splice);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *column = new QVBoxLayout;
    column->addWidget(titleFrame);
    column->addLayout(row);
    column->addWidget(consoleSplitter, 1);
    column->setSpacing(0);
    column->setContentsMargins(1, 1, 1, 1); // the style sheet draws the window border here

    setCentralWidget(central);
    central->setLayout(column);
}

void MainWindow::nameWidgets()
{
    // The style sheet keys on these names.
    const std::pair<QWidget *, const char *> names[] = {
        {this, "mainWindow"},       {titleFrame, "titleWidget"},     {splice, "spliceWidget"},
        {switcher, "switchWidget"}, {connectFrame, "connectWidget"}, {debuger, "debugWidget"},
    };
    for (const auto &[widget, name] : names)
        widget->setObjectName(QLatin1String(name));
}

void MainWindow::onChangeLang(int language)
{
    // The one translator is reloaded in place; Qt then tells every widget to re-apply its texts.
    switch (language) {
    case 0:
        if (translator.load(translationPath(0))) {
            const bool installed = QApplication::installTranslator(&translator);
            qCDebug(lcMatrix) << (installed ? "true" : "false");
        }
        break;
    case 1:
        if (translator.load(translationPath(1)))
            QApplication::installTranslator(&translator);
        break;
    case 2:
        QApplication::removeTranslator(&translator);
        break;
    default:
        break;
    }
}

void MainWindow::onPresets()
{
    if (!presetDialog) {
        presetDialog = new CPresetDialog([this](Preset &p, QString &why) { return currentPreset(p, why); },
                                         [this](const Preset &p) { showPreset(p); }, this);
        presetDialog->setChannelNamer([this](bool input, int index) { return switcher->channelName(input, index); });
    }
    presetDialog->exec();
}

bool MainWindow::currentPreset(Preset &preset, QString &why) const
{
    if (!splice->presetValues(preset, why))
        return false;
    preset.resolution = connectFrame->resolutionIndex();
    // The table the next route frame carries: the device's as read back, with the routes sent since.
    preset.routes = protocoladapter::getInstance().currentRouteTable();
    return true;
}

void MainWindow::showPreset(const Preset &preset)
{
    splice->showPreset(preset);
    if (preset.resolution != Preset::NoResolution)
        connectFrame->showResolution(preset.resolution);
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event); // no texts of its own
}
