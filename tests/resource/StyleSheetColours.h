#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// One text colour on one background, as a rule of the style sheet draws it.
struct ColourPair
{
    QString selector;   // the rule's selector, "QPushButton:hover"
    QString what;       // "text", "selected text", "alternate rows"
    QColor text;
    QColor background;
    QString backgroundFrom; // the selector that gave the background
};

// The colours of a Qt style sheet, read the way a widget inherits them: a rule that leaves a
// colour out, or sets a transparent background, takes it from its more general rule
// ("QMenu::item:selected" from "QMenu::item", then "QMenu"); a text whose rules name no
// background at all lies on one of the given surfaces (the window, the panels, the dialogs).
class StyleSheetColours
{
public:
    explicit StyleSheetColours(const QString &sheet);

    // Every pair the sheet draws: for each rule that sets a colour, its text on its background.
    QList<ColourPair> pairs(const QStringList &surfaces) const;
    // The colour a selector ends up with for a property ("color", "background", "border-color"),
    // invalid when neither it nor a more general rule sets a colour for it.
    QColor resolved(const QString &selector, const QString &property) const;
    // The colour a selector's own rules set for a property, invalid when they set none.
    QColor own(const QString &selector, const QString &property) const;
    bool hasSelector(const QString &selector) const { return rules.contains(selector); }

    // The contrast ratio of two colours by their relative luminance (1 to 21).
    static double contrast(const QColor &a, const QColor &b);
    // "text on background" for failure messages.
    static QString describe(const ColourPair &pair);

private:
    static QString general(const QString &selector);
    static QColor colourOf(const QString &value);
    QString valueOf(const QString &selector, const QString &property) const;
    void addPair(QList<ColourPair> &found, const QString &selector, const QString &what,
                 const QString &textProperty, const QString &backgroundProperty,
                 const QStringList &surfaces) const;

    QMap<QString, QMap<QString, QString>> rules; // selector -> property -> value, later rules win
};
