/*
 * A vertical splitter holds a scroll area with the upper panel, and the console below it; the
 * stretch factors give any extra height to the console. Each drag of the handle restarts a
 * single-shot timer, so the console height is saved 300 ms after the handle rests. The first
 * resize with a real height restores the saved height or, failing that, gives the upper panel its
 * size hint.
 */
#include "ConsoleSplitter.h"

#include "settings/SettingsStore.h"

#include <QScrollArea>
#include <QTimer>

namespace {

constexpr int Above = 0;
constexpr int Console = 1;
// A drag moves the handle many times a second; the file is written once it rests.
constexpr int SaveDelayMs = 300;

} // namespace

ConsoleSplitter::ConsoleSplitter(QWidget *parent)
    : QSplitter(Qt::Vertical, parent)
    , aboveArea(new QScrollArea(this))
    , saveDelay(new QTimer(this))
{
    setObjectName(QStringLiteral("consoleSplitter"));
    // Neither pane can be dragged down to zero height.
    setChildrenCollapsible(false);
    aboveArea->setFrameShape(QFrame::NoFrame);
    aboveArea->setWidgetResizable(true);
    aboveArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    saveDelay->setSingleShot(true);
    saveDelay->setInterval(SaveDelayMs);
    connect(saveDelay, &QTimer::timeout, this, &ConsoleSplitter::saveChoice);
    // qOverload picks the no-argument start, so the position and index that splitterMoved carries
    // are dropped.
    connect(this, &QSplitter::splitterMoved, saveDelay, qOverload<>(&QTimer::start));
}

QWidget *ConsoleSplitter::aboveParent() const
{
    return aboveArea->viewport();
}

void ConsoleSplitter::setPanels(QWidget *above, QWidget *console)
{
    aboveArea->setWidget(above);
    addWidget(aboveArea);
    addWidget(console);
    setStretchFactor(Above, 0);
    setStretchFactor(Console, 1);
}

int ConsoleSplitter::aboveHeight() const
{
    const QWidget *above = aboveArea->widget();
    return above ? above->sizeHint().height() : 0;
}

QSize ConsoleSplitter::minimumSizeHint() const
{
    const QWidget *console = widget(Console);
    const int consoleLeast = console ? console->minimumSizeHint().height() : 0;
    return QSize(QSplitter::minimumSizeHint().width(), aboveHeight() + handleWidth() + consoleLeast);
}

int ConsoleSplitter::consoleHeight() const
{
    return sizes().value(Console);
}

void ConsoleSplitter::setConsoleHeight(int pixels)
{
    const int room = sizes().value(Above) + sizes().value(Console);
    // With 500 px of room and 200 asked, the sizes become {300, 200}; QSplitter then clamps them
    // to the panes' least sizes.
    setSizes({room - pixels, pixels});
}

// The choice is given back once the splitter has its height, which the fixed window sets once.
void ConsoleSplitter::resizeEvent(QResizeEvent *event)
{
    QSplitter::resizeEvent(event);
    // The flag makes the restore happen once, so later resizes keep the operator's choice.
    if (restored || height() <= 0)
        return;
    restored = true;
    const int saved = SettingsStore::getConsoleHeight();
    // With no saved value, a height of 600, a 5 px handle and a 400 px upper panel, the console
    // gets 195.
    setConsoleHeight(saved > 0 ? saved : height() - handleWidth() - aboveHeight());
}

void ConsoleSplitter::saveChoice()
{
    SettingsStore::setConsoleHeight(consoleHeight());
}
