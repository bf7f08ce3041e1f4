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
    // The panel's width is fixed by the window: the line is shortened or wrapped to fit instead of
    // widening it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setWordWrap(true);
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

// Only the path gives way: it is shortened to the room the rest of the line leaves.
QString LinkIndicator::fitted(LinkKind kind, const QLabel *shown) const
{
    const QString whole = text(kind);
    LinkStatus cut = status(kind);
    const QString target = LinkText::targetOf(cut);
    const QFontMetrics metrics = shown->fontMetrics();
    const int width = shown->contentsRect().width();
    const int spare = width - metrics.horizontalAdvance(whole);
    if (target.isEmpty() || spare >= 0)
        return whole;
    // With a reason too long for one line the line wraps anyway: the path may take a whole line.
    const int room = metrics.horizontalAdvance(target) + spare;
    cut.target = LinkText::shortTarget(target, metrics, room >= width / 3 ? room : width);
    return LinkText::stateFirst(stateWords(kind), cut) + commandMark(kind);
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
