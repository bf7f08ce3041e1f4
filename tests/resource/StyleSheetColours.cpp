/*
 * Reads a Qt style sheet into a selector-to-properties map and answers colour questions from it.
 * The constructor strips comments and merges each rule's declarations under every selector it
 * lists; valueOf finds a property in one selector, colourOf takes the first colour token of its
 * value, and resolved repeats both while general steps to a more general selector. pairs walks the
 * rules, and addPair matches each text colour with a background or else with every surface.
 */
#include "StyleSheetColours.h"

#include <QRegularExpression>
#include <QtMath>

namespace {

// WCAG 2 relative luminance of one sRGB channel.
double linear(int channel)
{
    const double c = channel / 255.0;
    // Channel 0 gives 0 and 255 gives 1; up to 0.03928 the scale is linear, above it the 2.4 power
    // curve.
    return c <= 0.03928 ? c / 12.92 : qPow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
}

QString rgbText(const QColor &c)
{
    return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// A colour a background property or a border shorthand may hold; "none" and "transparent" hold none.
const QRegularExpression &colourToken()
{
    // Besides rgb() and hex colours only four keywords match, so a value naming red has no colour
    // token and counts as unset.
    static const QRegularExpression token(
        QStringLiteral("rgba?\\([^)]*\\)|#[0-9a-fA-F]{3,8}\\b|\\b(white|black|transparent|none)\\b"));
    return token;
}

} // namespace

StyleSheetColours::StyleSheetColours(const QString &sheet)
{
    QString text = sheet;
    // Comments go first, non-greedy, so the braces of a commented-out rule cannot be read as a
    // rule.
    text.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^{}]*)\\}"));
    for (auto it = rule.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QMap<QString, QString> declarations;
        for (const QString &declaration : m.captured(2).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const int colon = declaration.indexOf(QLatin1Char(':'));
            if (colon > 0)
                declarations[declaration.left(colon).trimmed()] = declaration.mid(colon + 1).trimmed();
        }
        for (const QString &selector : m.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // Each selector of a list gets the same declarations, whitespace collapsed; a selector
            // seen again keeps its other properties and takes the newer values.
            QMap<QString, QString> &target = rules[selector.simplified()];
            for (auto d = declarations.cbegin(); d != declarations.cend(); ++d)
                target[d.key()] = d.value();
        }
    }
}

// The next more general selector: without its last state, then its sub-control, then its object
// name, then its ancestors; empty after the last.
QString StyleSheetColours::general(const QString &selector)
{
    static const QRegularExpression lastState(QStringLiteral("(?<!:):[a-z-]+$"));
    QString s = selector;
    // Worked trace: QMenu::item:selected drops :selected, QMenu::item cuts at :: to QMenu, and
    // QMenu, with nothing left to drop, gives the empty string.
    if (s.contains(lastState))
        return s.remove(lastState);
    const int sub = s.indexOf(QStringLiteral("::"));
    if (sub > 0)
        return s.left(sub);
    const int name = s.indexOf(QLatin1Char('#'));
    if (name > 0)
        return s.left(name);
    const int space = s.lastIndexOf(QLatin1Char(' '));
    if (space > 0)
        return s.mid(space + 1);
    return QString();
}

QColor StyleSheetColours::colourOf(const QString &value)
{
    const QRegularExpressionMatch m = colourToken().match(value);
    // Only the first colour token counts; transparent or none there leaves the colour unset, so
    // resolved moves on to the more general rule.
    if (!m.hasMatch() || m.captured() == QLatin1String("transparent") || m.captured() == QLatin1String("none"))
        return QColor();
    const QString token = m.captured();
    if (token.startsWith(QLatin1String("rgb"))) {
        const QStringList parts = token.mid(token.indexOf(QLatin1Char('(')) + 1).chopped(1).split(QLatin1Char(','));
        if (parts.size() < 3)
            return QColor();
        return QColor(parts.at(0).trimmed().toInt(), parts.at(1).trimmed().toInt(), parts.at(2).trimmed().toInt());
    }
    return QColor(token);
}

QString StyleSheetColours::valueOf(const QString &selector, const QString &property) const
{
    const QMap<QString, QString> declarations = rules.value(selector);
    if (declarations.contains(property))
        return declarations.value(property);
    if (property == QLatin1String("background") && declarations.contains(QStringLiteral("background-color")))
        return declarations.value(QStringLiteral("background-color"));
    // The border shorthand stands in for border-color; colourOf picks its colour out, as from 1px
    // solid #3493ff.
    if (property == QLatin1String("border-color") && declarations.contains(QStringLiteral("border")))
        return declarations.value(QStringLiteral("border"));
    return QString();
}

QColor StyleSheetColours::own(const QString &selector, const QString &property) const
{
    return colourOf(valueOf(selector, property));
}

QColor StyleSheetColours::resolved(const QString &selector, const QString &property) const
{
    // For QPushButton:hover and color, where the hover rule sets none, the walk reaches
    // QPushButton and returns its colour.
    for (QString s = selector; !s.isEmpty(); s = general(s)) {
        const QColor colour = own(s, property);
        if (colour.isValid())
            return colour;
    }
    return QColor();
}

void StyleSheetColours::addPair(QList<ColourPair> &found, const QString &selector, const QString &what,
                                const QString &textProperty, const QString &backgroundProperty,
                                const QStringList &surfaces) const
{
    const QColor text = resolved(selector, textProperty);
    if (!text.isValid())
        return; // a rule that draws no text (a scroll bar, a panel)
    QColor background = resolved(selector, backgroundProperty);
    if (background.isValid()) {
        found << ColourPair{selector, what, text, background, selector};
        return;
    }
    // No rule in the chain sets a background: one pair per surface, with that surface's background
    // resolved the same way.
    for (const QString &surface : surfaces)
        found << ColourPair{selector, what, text, resolved(surface, QStringLiteral("background")), surface};
}

QList<ColourPair> StyleSheetColours::pairs(const QStringList &surfaces) const
{
    const QString color = QStringLiteral("color");
    const QString background = QStringLiteral("background");
    const QString selectionColor = QStringLiteral("selection-color");
    const QString selectionBackground = QStringLiteral("selection-background-color");
    const QString alternate = QStringLiteral("alternate-background-color");
    QList<ColourPair> found;
    for (auto it = rules.cbegin(); it != rules.cend(); ++it) {
        const QString &selector = it.key();
        // A rule gets a pair only when it sets one of the two colours itself; the other may come
        // from a more general rule.
        if (own(selector, color).isValid() || own(selector, background).isValid())
            addPair(found, selector, QStringLiteral("text"), color, background, surfaces);
        if (own(selector, selectionColor).isValid() || own(selector, selectionBackground).isValid())
            addPair(found, selector, QStringLiteral("selected text"), selectionColor, selectionBackground, surfaces);
        if (own(selector, alternate).isValid())
            addPair(found, selector, QStringLiteral("alternate rows"), color, alternate, surfaces);
    }
    return found;
}

double StyleSheetColours::contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // Black on white gives (1 + 0.05) / (0 + 0.05) = 21; swapping a and b changes nothing.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QString StyleSheetColours::describe(const ColourPair &pair)
{
    // For example: QPushButton (text): rgb(255,255,255) on rgb(0,0,0) (background from
    // QPushButton): 21.00:1.
    return QStringLiteral("%1 (%2): %3 on %4 (background from %5): %6:1")
        .arg(pair.selector, pair.what, rgbText(pair.text), rgbText(pair.background), pair.backgroundFrom)
        .arg(contrast(pair.text, pair.background), 0, 'f', 2);
}
