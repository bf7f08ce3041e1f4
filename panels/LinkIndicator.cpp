#include "LinkIndicator.h"

#include "LinkText.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Dark enough to read on the panel's light grey.
QString colourOf(LinkState state)
{
    switch (state) {
    case LinkState::Up: return QStringLiteral("rgb(26,127,55)");
    case LinkState::Failed:
    case LinkState::Lost: return QStringLiteral("rgb(180,35,24)");
    case LinkState::Reconnecting: return QStringLiteral("rgb(154,91,0)");
    case LinkState::Closed: break;
    }
    return QStringLiteral("rgb(85,85,85)");
}

QLabel *lineLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // The panel's width is fixed by the window: the line is cut to fit instead of widening it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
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

QString LinkIndicator::text(LinkKind kind) const
{
    const LinkStatus &shown = kind == LinkKind::Serial ? serial : net;
    QString line = LinkText::describe(shown);
    const bool bothUp = serial.state == LinkState::Up && net.state == LinkState::Up;
    if (bothUp && kind == commandLink)
        line += tr(" (commands go here)");
    return line;
}

QLabel *LinkIndicator::label(LinkKind kind) const
{
    return kind == LinkKind::Serial ? serialLabel : netLabel;
}

LinkStatus &LinkIndicator::record(LinkKind kind)
{
    return kind == LinkKind::Serial ? serial : net;
}

void LinkIndicator::refresh(LinkKind kind)
{
    QLabel *shown = label(kind);
    const QString line = text(kind);
    // Cut only once laid out: a width before that is a guess, and measuring costs a font lookup.
    shown->setText(isVisible() ? shown->fontMetrics().elidedText(line, Qt::ElideRight, shown->width()) : line);
    shown->setToolTip(line);
    const QString look = QStringLiteral("color: %1;").arg(colourOf(status(kind).state));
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
