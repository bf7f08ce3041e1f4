/*
 * Builds one address field out of four CIpPartEdit number fields side by side, with three
 * full-stop labels over the joins. The constructor chains the fields for Tab and for moving
 * between numbers, turns each field's textChanged and textEdited into the widget's own signals
 * carrying the whole dotted text, and hands focus changes to applyFrame. applyFrame marks the
 * fields' focus property and then reapplies each style sheet from styleSheetFor.
 */
#include "CIPEdit.h"

#include "CIpPartEdit.h"

#include <QLabel>
#include <QRegExp>
#include <QRegExpValidator>
#include <QVariant>

namespace {

constexpr int PartWidth = 30;
constexpr int PartHeight = 24;
constexpr int DotWidth = 4;
constexpr int DotTop = 1;
constexpr int DotHeight = 18;
constexpr int MinimumHeight = 26;
constexpr int MaximumWidth = 123;
const char *const FocusProperty = "focusIn";

} // namespace

CIPEdit::CIPEdit(QWidget *parent)
    : QWidget(parent)
{
    // The four 30 px fields sit edge to edge from x 0 to 120, inside the 123 px maximum width set
    // below.
    for (int i = 0; i < PartCount; ++i) {
        parts[i] = new CIpPartEdit(this);
        parts[i]->setGeometry(i * PartWidth, 0, PartWidth, PartHeight);
    }
    // The dots lie over the right edge of the field before them.
    for (int i = 0; i < PartCount - 1; ++i) {
        dots[i] = new QLabel(QStringLiteral("."), this);
        dots[i]->setAlignment(Qt::AlignCenter);
        // For the first dot, x = 1 * 30 - 4 = 26, so it covers pixels 26 to 29 of the first field;
        // the others start at 56 and 86.
        dots[i]->setGeometry((i + 1) * PartWidth - DotWidth, DotTop, DotWidth, DotHeight);
    }
    setMinimumHeight(MinimumHeight);
    setMaximumWidth(MaximumWidth);

    // The links run both ways, so the first field has no previous and the last no next, which is
    // where CIpPartEdit stops moving focus.
    for (int i = 0; i + 1 < PartCount; ++i) {
        setTabOrder(parts[i], parts[i + 1]);
        parts[i]->setNextEdit(parts[i + 1]);
        parts[i + 1]->setPreviousEdit(parts[i]);
    }
    for (CIpPartEdit *part : parts) {
        connect(part, SIGNAL(textChanged(const QString &)), this, SLOT(textchangedslot(QString)));
        connect(part, SIGNAL(textEdited(const QString &)), this, SLOT(texteditedslot(QString)));
        connect(part, SIGNAL(focusIn()), this, SLOT(subEditFocusIn()));
        connect(part, SIGNAL(focusOut()), this, SLOT(subEditFocusOut()));
    }
    applyFrame(Construction);
}

QString CIPEdit::text() const
{
    // With all four fields empty this gives "...", never an empty string, so emptiness is tested
    // with isEmpty().
    return QStringLiteral("%1.%2.%3.%4")
        .arg(parts[0]->text(), parts[1]->text(), parts[2]->text(), parts[3]->text());
}

bool CIPEdit::isEmpty() const
{
    for (int i = 0; i < PartCount; ++i)
        if (!parts[i]->text().isEmpty())
            return false;
    return true;
}

QValidator::State CIPEdit::rateAddress(const QString &text)
{
    static const QRegExp pattern(
        QStringLiteral("((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-5]|[01]?\\d\\d?)"), Qt::CaseSensitive);
    QRegExpValidator validator(pattern);
    QString copy = text;
    int pos = 0;
    return validator.validate(copy, pos);
}

void CIPEdit::setText(const QString &address)
{
    const bool complete = rateAddress(address) == QValidator::Acceptable;
    // An Acceptable text matches the whole pattern, which holds exactly three full stops, so the
    // split yields four numbers; "10.0" clears all four fields instead.
    const QStringList numbers = complete ? address.split(QLatin1Char('.')) : QStringList();
    for (int i = 0; i < PartCount; ++i)
        parts[i]->setText(complete ? numbers.at(i) : QString());
}

void CIPEdit::textchangedslot(QString)
{
    // Typing 1 into the third field of "10.0.." emits "10.0.1.", not "1".
    emit textchanged(text());
}

void CIPEdit::texteditedslot(QString)
{
    emit textedited(text());
}

void CIPEdit::subEditFocusIn()
{
    applyFrame(FocusIn);
}

void CIPEdit::subEditFocusOut()
{
    applyFrame(FocusOut);
}

// Setting the style sheet right after the property makes the new property value take effect.
void CIPEdit::applyFrame(Frame frame)
{
    for (CIpPartEdit *part : parts) {
        // Construction leaves the property unset; later, focus entering any one field marks all
        // four, so the whole box changes colour together.
        if (frame != Construction)
            part->setProperty(FocusProperty, frame == FocusIn);
    }
    for (int i = 0; i < PartCount; ++i)
        parts[i]->setStyleSheet(styleSheetFor(i, frame));
}

// Inner edges have no border, so the four fields read as one box: blue while any of them has
// focus, grey otherwise.
QString CIPEdit::styleSheetFor(int part, Frame frame)
{
    QString sides;
    if (part == 0)
        sides = QStringLiteral("border-right:none;");
    else if (part == PartCount - 1)
        sides = QStringLiteral("border-left:none;");
    else
        sides = QStringLiteral("border-left:none; border-right:none;");

    const QString focused = QStringLiteral("QLineEdit[focusIn = true]{border:1px solid #668dda; %1}").arg(sides);
    switch (frame) {
    case Construction:
        return QStringLiteral("QLineEdit{%1} QLineEdit:hover{border:1px solid #b0b0b0; %1}").arg(sides);
    case FocusIn:
        return QStringLiteral("QLineEdit{border:1px solid #B0B0B0;}") + focused;
    case FocusOut:
        return QStringLiteral("QLineEdit{border:1px solid #B0B0B0;%1}").arg(sides) + focused;
    }
    return QString();
}
