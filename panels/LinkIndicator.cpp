#include "LinkIndicator.h"

#include "LinkText.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString Amber = QStringLiteral("rgb(154,91,0)");

// Dark enough to read on the panel's light grey.
QString colourOf(LinkState state, bool silent)
{
    if (silent && state == LinkState::Up)
        return Amber;
    switch (state) {
    case LinkState::Up: return QStringLiteral("rgb(26,127,55)");
    case LinkState::Failed:
    case LinkState::Lost: return QStringLiteral("rgb(180,35,24)");
    case LinkState::Reconnecting: return Amber;
    case LinkState::Closed: break;
    }
    return QStringLiteral("rgb(85,85,85)");
}

QLabel *lineLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // One line whatever it says: a longer text is shortened to fit rather than widening the panel
    // or pushing the card table down.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    label->setWordWrap(false);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

LinkIndicator::LinkIndicator(QWidget *parent)
    : QFrame(parent)
    , serialLabel(lineLabel(this, "serialLinkState"))
    , netLabel(lineLabel(this, "netLinkState"))
{
    serial.kind = LinkKind::Serial;
    net.kind = LinkKind::Net;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(serialLabel);
    layout->addWidget(netLabel);
    refreshAll();
}

void LinkIndicator::setStatus(const LinkStatus &status)
{
    record(status.kind) = status;
    silence(status.kind).clear();
    refreshAll(); // the other line may gain or lose the command mark
}

LinkStatus LinkIndicator::status(LinkKind kind) const
{
    return kind == LinkKind::Serial ? serial : net;
}

void LinkIndicator::setCommandLink(LinkKind kind)
{
    commandLink = kind;
    refreshAll();
}

void LinkIndicator::setNotAnswering(LinkKind kind, const QString &why)
{
    silence(kind) = why;
    refresh(kind);
}

bool LinkIndicator::isSilent(LinkKind kind) const
{
    return !(kind == LinkKind::Serial ? serialSilence : netSilence).isEmpty();
}

QString LinkIndicator::stateWords(LinkKind kind) const
{
    const LinkStatus shown = status(kind);
    if (shown.state == LinkState::Up && isSilent(kind))
        return tr("up, not answering: %1").arg(kind == LinkKind::Serial ? serialSilence : netSilence);
    return LinkText::stateText(shown);
}

QString LinkIndicator::commandMark(LinkKind kind) const
{
    const bool bothUp = serial.state == LinkState::Up && net.state == LinkState::Up;
    return bothUp && kind == commandLink ? tr(" (commands go here)") : QString();
}

QString LinkIndicator::text(LinkKind kind) const
{
    return LinkText::stateFirst(stateWords(kind), status(kind)) + commandMark(kind);
}

// A line too long for its room: the state and the path share what the rest leaves, the state at
// least half the line; the path keeps its name as long as it can, the state its start. What
// still does not fit is cut in the middle, keeping the start and the command mark.
QString LinkIndicator::fitted(LinkKind kind, const QLabel *shown) const
{
    const QString whole = text(kind);
    const QFontMetrics metrics = shown->fontMetrics();
    const int width = shown->contentsRect().width();
    if (metrics.horizontalAdvance(whole) <= width)
        return whole;
    LinkStatus cut = status(kind);
    const QString target = LinkText::targetOf(cut);
    const QString state = stateWords(kind);
    const QString mark = commandMark(kind);
    // What the line holds besides the state and the path: measured with a one-letter path, so
    // the blank before the path counts, less that letter.
    cut.target = target.isEmpty() ? QString() : QStringLiteral("x");
    const int fixed = metrics.horizontalAdvance(LinkText::stateFirst(QString(), cut) + mark)
                      - (target.isEmpty() ? 0 : metrics.horizontalAdvance(cut.target));
    const int room = width - fixed;
    const int stateShare = qMin(metrics.horizontalAdvance(state), qMax(width / 2, room - metrics.horizontalAdvance(target)));
    if (!target.isEmpty())
        cut.target = LinkText::shortTarget(target, metrics, qMax(room - stateShare, 0));
    const int stateRoom = room - (cut.target.isEmpty() ? 0 : metrics.horizontalAdvance(cut.target));
    const QString line = LinkText::stateFirst(within(metrics, state, Qt::ElideRight, stateRoom), cut) + mark;
    return within(metrics, line, Qt::ElideMiddle, width);
}

// Qt's cut text may still measure a pixel or two over the width it was given.
QString LinkIndicator::within(const QFontMetrics &metrics, const QString &text, Qt::TextElideMode mode, int width)
{
    for (int room = width; room > 0; --room) {
        const QString cut = metrics.elidedText(text, mode, room);
        if (metrics.horizontalAdvance(cut) <= width)
            return cut;
    }
    return QString();
}

QLabel *LinkIndicator::label(LinkKind kind) const
{
    return kind == LinkKind::Serial ? serialLabel : netLabel;
}

LinkStatus &LinkIndicator::record(LinkKind kind)
{
    return kind == LinkKind::Serial ? serial : net;
}

QString &LinkIndicator::silence(LinkKind kind)
{
    return kind == LinkKind::Serial ? serialSilence : netSilence;
}

void LinkIndicator::refresh(LinkKind kind)
{
    QLabel *shown = label(kind);
    // Fit only once laid out: a width before that is a guess, and measuring costs a font lookup.
    shown->setText(isVisible() ? fitted(kind, shown) : text(kind));
    shown->setToolTip(text(kind));
    const QString look = QStringLiteral("color: %1;").arg(colourOf(status(kind).state, isSilent(kind)));
    if (shown->styleSheet() != look) // each new sheet polishes the label again
        shown->setStyleSheet(look);
}

void LinkIndicator::refreshAll()
{
    refresh(LinkKind::Serial);
    refresh(LinkKind::Net);
}

void LinkIndicator::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange)
        refreshAll();
}

void LinkIndicator::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    refreshAll();
}

void LinkIndicator::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    refreshAll();
}
