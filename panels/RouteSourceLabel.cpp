#include "RouteSourceLabel.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <QStyle>

namespace {

const QString UnknownMark = QStringLiteral("–");
const QString AssumedMark = QStringLiteral("?");
// Widths of a text measured whole and in parts differ by a pixel or so (kerning, italics).
constexpr int RoundingSlack = 2;

} // namespace

RouteSourceLabel::RouteSourceLabel(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("routeSource"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    render();
}

void RouteSourceLabel::setRoute(int input, Knowledge knowledge)
{
    shownInput = knowledge == Knowledge::Unknown ? -1 : input;
    state = shownInput < 0 ? Knowledge::Unknown : knowledge;
    render();
}

void RouteSourceLabel::setUnknown()
{
    setRoute(-1, Knowledge::Unknown);
}

void RouteSourceLabel::setSourceName(const QString &shown, const QString &whole)
{
    name = shown;
    wholeName = whole;
    render();
}

QString RouteSourceLabel::knowledgeName() const
{
    switch (state) {
    case Knowledge::Reported: return QStringLiteral("reported");
    case Knowledge::Assumed: return QStringLiteral("assumed");
    case Knowledge::Unknown: break;
    }
    return QStringLiteral("unknown");
}

QString RouteSourceLabel::fullText() const
{
    switch (state) {
    case Knowledge::Reported: return name;
    case Knowledge::Assumed: return name + AssumedMark;
    case Knowledge::Unknown: break;
    }
    return UnknownMark;
}

void RouteSourceLabel::render()
{
    switch (state) {
    case Knowledge::Reported:
        setToolTip(tr("Shows %1, as the device reported.").arg(wholeName));
        break;
    case Knowledge::Assumed:
        setToolTip(tr("Set to %1 by this panel: assumed, not read back from the device.").arg(wholeName));
        break;
    case Knowledge::Unknown:
        setToolTip(tr("Not known: not read from the device, and no route sent."));
        break;
    }
    // The look (and with it the font) follows the knowledge property: polish again first. A label
    // not yet polished takes its look when it is, as the window is shown.
    if (testAttribute(Qt::WA_WState_Polished)) {
        style()->unpolish(this);
        style()->polish(this);
    }
    updateGeometry();
    fit();
}

// The mark of an assumed route stays visible however little room the name gets.
void RouteSourceLabel::fit()
{
    const QString mark = state == Knowledge::Assumed ? AssumedMark : QString();
    const QFontMetrics metrics(font());
    if (state == Knowledge::Unknown) {
        setText(UnknownMark);
        return;
    }
    // An italic text reaches past its advance: cut until the text as drawn fits.
    const int width = contentsRect().width();
    QString shown = name + mark;
    for (int room = width - metrics.horizontalAdvance(mark); room > 0 && metrics.size(0, shown).width() > width; --room)
        shown = metrics.elidedText(name, Qt::ElideRight, room) + mark;
    setText(shown);
}

QSize RouteSourceLabel::textSize(int textWidth) const
{
    const QMargins margins = contentsMargins();
    return QSize(textWidth + margins.left() + margins.right(), QLabel::sizeHint().height());
}

QSize RouteSourceLabel::sizeHint() const
{
    return textSize(qMin(fontMetrics().horizontalAdvance(fullText()) + RoundingSlack, MaxTextWidth));
}

QSize RouteSourceLabel::minimumSizeHint() const
{
    return textSize(fontMetrics().horizontalAdvance(QStringLiteral("…") + AssumedMark));
}

void RouteSourceLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fit();
}
