/*
 * Follows the adapter's waitStarted and waitEnded signals with a nesting depth: the first start
 * sets a busy cursor, installs an application-wide event filter that drops operator input aimed at
 * any widget outside the wait dialog, and starts a 250 ms ticker. Only the matching last end
 * undoes these steps. Once a wait has lasted DialogDelayMs, each tick refreshes the dialog, which
 * is built on first need, with the awaited text and the elapsed seconds against the limit. Cancel
 * reports through OperatorNotice and cancelledByOperator before it runs the cancel action.
 */
#include "BusyGuard.h"

#include "panels/OperatorNotice.h"
#include "protocol/protocoladapter.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int TickMs = 250; // the count moves by whole seconds; a quarter keeps it on time

// Input a person gives; everything else (paint, timers, the adapter's own events) goes on.
bool isOperatorInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

} // namespace

// The guard is a child of the window and is deleted with it; an empty action falls back to the
// adapter's cancelWait.
BusyGuard::BusyGuard(QWidget *window, CancelAction cancelAction)
    : QObject(window)
    , window(window)
    , cancel(std::move(cancelAction))
{
    if (!cancel)
        cancel = [] { protocoladapter::getInstance().cancelWait(); };
    ticker.setInterval(TickMs);
    connect(&ticker, &QTimer::timeout, this, &BusyGuard::onTick);
    protocoladapter *adapter = &protocoladapter::getInstance();
    connect(adapter, &protocoladapter::waitStarted, this, &BusyGuard::onWaitStarted);
    connect(adapter, &protocoladapter::waitEnded, this, &BusyGuard::onWaitEnded);
}

BusyGuard::~BusyGuard()
{
    // Unwinds any open waits so that the cursor override and the application event filter do not
    // outlive the guard.
    while (depth > 0)
        onWaitEnded();
}

void BusyGuard::onWaitStarted(const QString &what, int timeoutMs)
{
    // Each nested start overwrites the text and the limit while the clock keeps counting from the
    // first start: an outer wait started 5 s ago plus an inner one with a 10 s limit shows "5 s of
    // 10 s".
    awaited = what;
    limitMs = timeoutMs;
    if (depth++ > 0)
        return; // a wait inside a wait: the first one's guard holds
    clock.start();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    qApp->installEventFilter(this);
    ticker.start();
}

void BusyGuard::onWaitEnded()
{
    // An end with no start is ignored, so depth never goes below zero: two starts and three ends
    // give 2, 1, 0, and the third end returns.
    if (depth == 0 || --depth > 0)
        return;
    ticker.stop();
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    // The dialog is hidden, not destroyed, and is reused by the next long wait.
    if (waitDialog)
        waitDialog->hide();
}

void BusyGuard::onTick()
{
    if (clock.elapsed() >= DialogDelayMs)
        showProgress();
}

void BusyGuard::showProgress()
{
    if (!waitDialog)
        buildDialog();
    const qint64 seconds = clock.elapsed() / 1000;
    const QString what = awaited.isEmpty() ? tr("Waiting for the device's answer") : awaited;
    // Seconds are truncated and the limit is rounded up: 2500 ms gives 3 s, and 0 gives 0 s.
    const int limitSeconds = (limitMs + 999) / 1000;
    waitLabel->setText(tr("%1… %2 s of %3 s").arg(what).arg(seconds).arg(limitSeconds));
    // Cancel is enabled again only when the dialog is freshly shown; later ticks only update the
    // text.
    if (!waitDialog->isVisible()) {
        cancelButton->setEnabled(true);
        waitDialog->show();
        waitDialog->raise();
    }
}

void BusyGuard::onCancel()
{
    cancelButton->setEnabled(false); // once: the wait ends as soon as the adapter sees it
    const QString what = awaited.isEmpty() ? tr("Waiting for the device's answer") : awaited;
    OperatorNotice::instance().refuse(tr("Cancelled by the operator: %1.").arg(what));
    emit cancelledByOperator(what);
    cancel();
}

void BusyGuard::buildDialog()
{
    waitDialog = new QDialog(window, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    waitDialog->setObjectName(QStringLiteral("waitDialog"));
    waitLabel = new QLabel(waitDialog);
    cancelButton = new QPushButton(waitDialog);
    cancelButton->setObjectName(QStringLiteral("waitCancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(waitDialog);
    layout->addWidget(waitLabel);
    layout->addLayout(buttons);
    connect(cancelButton, &QPushButton::clicked, this, &BusyGuard::onCancel);
    retranslate();
}

void BusyGuard::retranslate()
{
    waitDialog->setWindowTitle(tr("Waiting for the device"));
    cancelButton->setText(tr("Cancel"));
}

bool BusyGuard::belongsToDialog(QObject *object) const
{
    // Walks the parent chain so that the dialog's label and button count as the dialog.
    for (QObject *o = object; o; o = o->parent()) {
        if (o == waitDialog)
            return true;
    }
    return false;
}

bool BusyGuard::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true drops the event; non-widget objects and events that are not input pass
    // through.
    if (isOperatorInput(event->type()) && watched->isWidgetType() && !belongsToDialog(watched))
        return true;
    return QObject::eventFilter(watched, event);
}
