/*
 * Collects the texts a window's visible controls show and measures each against the room its style
 * gives it. of walks the window and each child widget and picks a per-type collector. Each
 * collector asks the widget's QStyle for the text's rectangle and builds a ShownText through
 * measured, then corrects the fields that do not fit that type. problem turns the figures into a
 * readable complaint, or empty text when the text fits.
 */
#include "ShownTexts.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

constexpr int ComboLabelInset = 2; // the style draws a combo box's label 1 px inside its field

QString placeOf(const QWidget *w)
{
    // Builds names like "QPushButton 'ok' in QDialog 'settings'". The name comes from the nearest
    // ancestor that has an object name or is a window.
    QString place = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        place += " '" + w->objectName() + "'";
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (!p->objectName().isEmpty() || p->isWindow()) {
            place += QStringLiteral(" in %1 '%2'").arg(QString::fromLatin1(p->metaObject()->className()), p->objectName());
            break;
        }
    }
    return place;
}

// Whether the control lies whole within every widget around it up to its window.
bool wholeInSight(const QWidget *w)
{
    const QWidget *window = w->window();
    // Both rectangles are in window coordinates, so they can be compared.
    const QRect rect(w->mapTo(window, QPoint()), w->size());
    QRect seen = rect;
    // Each ancestor up to the window clips what remains visible. Any cut makes the result differ
    // from the control's own rectangle.
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        seen &= QRect(p->mapTo(window, QPoint()), p->size());
    seen &= window->rect();
    return seen == rect;
}

QString withoutMnemonic(QString text)
{
    // Removes each ampersand not followed by another one. "&Save" becomes "Save", and "A&&B"
    // becomes "A&B", because the first ampersand of the pair is kept and the second is removed.
    return text.replace(QRegularExpression(QStringLiteral("&(?!&)")), QString());
}

ShownText measured(const QWidget *w, const QString &text, const QRect &room, const QFontMetrics &fm)
{
    ShownText shown;
    shown.place = placeOf(w);
    shown.text = text;
    shown.neededWidth = fm.horizontalAdvance(text);
    shown.neededHeight = fm.height();
    shown.width = room.width();
    shown.height = room.height();
    shown.inSight = wholeInSight(w);
    // A tool tip equal to the full text marks a control that elides its text deliberately.
    shown.shortenedWithToolTip = w->toolTip() == text;
    return shown;
}

// Where a wrapped label may start a new line: at spaces, and after CJK punctuation.
int longestUnbreakable(const QString &text, const QFontMetrics &fm)
{
    // The lookbehind splits after CJK punctuation without consuming it. "确定，取消" therefore splits
    // into "确定，" and "取消".
    static const QRegularExpression breaks(QStringLiteral("\\s+|(?<=[，。、；：！？])"));
    int widest = 0;
    for (const QString &part : text.split(breaks, Qt::SkipEmptyParts))
        widest = qMax(widest, fm.horizontalAdvance(part));
    return widest;
}

void addLabel(QList<ShownText> &found, const QLabel *label)
{
    // Picture labels and empty labels have no text to measure.
    if (!label->pixmap(Qt::ReturnByValue).isNull() || label->text().isEmpty())
        return;
    // Rich text is measured as the plain text it renders to, not by its markup.
    const QString text = Qt::mightBeRichText(label->text())
        ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
        : label->text();
    const int margin = label->margin();
    // contentsRect already excludes the frame. The margin is taken off each side as well.
    const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    ShownText shown = measured(label, text, room, label->fontMetrics());
    shown.shortenedWithToolTip = false; // a label never shortens its text
    if (label->wordWrap()) {
        shown.neededWidth = longestUnbreakable(text, label->fontMetrics());
        // The wrapped height is measured at the room's width with unlimited height. If it exceeds
        // the room's height, the label is cut off below.
        shown.neededHeight = label->fontMetrics()
                                 .boundingRect(QRect(0, 0, room.width(), QWIDGETSIZE_MAX), Qt::TextWordWrap, text)
                                 .height();
    } else {
        // size with flag 0 counts line breaks in the text, so a multi-line label needs the height
        // of all its lines.
        const QSize size = label->fontMetrics().size(0, text);
        shown.neededWidth = size.width();
        shown.neededHeight = size.height();
    }
    found << shown;
}

void addButton(QList<ShownText> &found, const QAbstractButton *button)
{
    if (button->text().isEmpty())
        return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox *>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton *>(button))
        contents = QStyle::SE_RadioButtonContents;
    // Check boxes and radio buttons use their own contents rectangle, which excludes the
    // indicator.
    QRect room = button->style()->subElementRect(contents, &option, button);
    // The icon takes width from the text's room.
    if (!button->icon().isNull())
        room.setWidth(room.width() - button->iconSize().width());
    found << measured(button, withoutMnemonic(button->text()), room, button->fontMetrics());
}

void addCombo(QList<ShownText> &found, const QComboBox *combo)
{
    // An editable combo shows its text in a line edit, so it is skipped here.
    if (combo->currentText().isEmpty() || combo->isEditable())
        return;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.currentText = combo->currentText();
    option.frame = combo->hasFrame();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    ShownText shown = measured(combo, combo->currentText(), field, combo->fontMetrics());
    // Adds the inset from the constant above, so a text that fits the field exactly still counts
    // as too wide.
    shown.neededWidth += ComboLabelInset;
    found << shown;
}

void addGroupTitle(QList<ShownText> &found, const QGroupBox *group)
{
    if (group->title().isEmpty())
        return;
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (group->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    option.textAlignment = group->alignment();
    const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    // The title's room is its label, cut by the group's own edges.
    ShownText shown = measured(group, withoutMnemonic(group->title()), label & group->rect(), group->fontMetrics());
    // A group box title never elides, so a tool tip does not excuse its width.
    shown.shortenedWithToolTip = false;
    found << shown;
}

void addHeader(QList<ShownText> &found, const QHeaderView *header)
{
    const QAbstractItemModel *model = header->model();
    if (!model)
        return;
    for (int section = 0; section < header->count(); ++section) {
        const QString text = model->headerData(section, header->orientation()).toString();
        if (text.isEmpty() || header->isSectionHidden(section))
            continue;
        QStyleOptionHeader option;
        option.initFrom(header);
        option.section = section;
        option.orientation = header->orientation();
        option.text = text;
        // The position is relative to the viewport. It can be negative when the header is
        // scrolled.
        const int at = header->sectionViewportPosition(section);
        option.rect = header->orientation() == Qt::Horizontal
            ? QRect(at, 0, header->sectionSize(section), header->height())
            : QRect(0, at, header->width(), header->sectionSize(section));
        const QRect label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
        ShownText shown = measured(header, text, label, header->fontMetrics());
        shown.place += QStringLiteral(" section %1").arg(section);
        // A section may reach beyond the table's edge; its text may not.
        const QRect textBox = QStyle::alignedRect(header->layoutDirection(), header->defaultAlignment(),
                                                  QSize(qMin(shown.neededWidth, label.width()), shown.neededHeight), label);
        shown.inSight = shown.inSight && textBox.left() >= 0 && textBox.right() < header->viewport()->width();
        shown.shortenedWithToolTip = false;
        found << shown;
    }
}

} // namespace

QString ShownText::problem() const
{
    QStringList problems;
    // Width is excused when a tool tip holds the full text. Height never is.
    if (neededWidth > width && !shortenedWithToolTip)
        problems << QStringLiteral("needs %1 px wide, has %2").arg(neededWidth).arg(width);
    if (neededHeight > height)
        problems << QStringLiteral("needs %1 px high, has %2").arg(neededHeight).arg(height);
    if (!inSight)
        problems << QStringLiteral("lies partly out of sight");
    if (problems.isEmpty())
        return QString();
    // For example: QLabel 'title' "Ready": needs 80 px wide, has 60.
    return QStringLiteral("%1 \"%2\": %3").arg(place, text, problems.join(QStringLiteral(", ")));
}

QList<ShownText> ShownTexts::of(QWidget *window)
{
    QList<ShownText> found;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    // The window itself is checked too, in case it is a label or a group box.
    widgets.prepend(window);
    for (QWidget *w : widgets) {
        // Hidden widgets and widgets in other top-level windows, such as open dialogs, are
        // skipped.
        if (!w->isVisible() || w->window() != window)
            continue;
        if (auto *label = qobject_cast<QLabel *>(w))
            addLabel(found, label);
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            addButton(found, button);
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            addCombo(found, combo);
        else if (auto *header = qobject_cast<QHeaderView *>(w))
            addHeader(found, header);
        // Kept outside the chain above, so a group box's title is collected whatever the chain
        // picked.
        if (auto *group = qobject_cast<QGroupBox *>(w))
            addGroupTitle(found, group);
    }
    return found;
}
