/*
 * Measures a header section in the font the model gives for it, or else the header's own font, by
 * filling a QStyleOptionHeader from the model's header data and asking the style for its size.
 */
#include "RegularWeightHeaderView.h"

#include <QIcon>
#include <QPixmap>
#include <QStyleOptionHeader>

RegularWeightHeaderView::RegularWeightHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
    // As a table view sets up its own headers.
    setSectionsClickable(true);
    setHighlightSections(true);
}

// As QHeaderView measures a section, in the section's font as it is drawn.
QSize RegularWeightHeaderView::sectionSizeFromContents(int logicalIndex) const
{
    ensurePolished();
    // A size hint from the model wins outright and skips the measuring below.
    const QVariant sizeHint = model()->headerData(logicalIndex, orientation(), Qt::SizeHintRole);
    if (sizeHint.isValid())
        return sizeHint.toSize();

    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = logicalIndex;
    const QVariant font = model()->headerData(logicalIndex, orientation(), Qt::FontRole);
    option.fontMetrics = QFontMetrics(font.canConvert<QFont>() ? font.value<QFont>() : this->font());
    option.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    const QVariant decoration = model()->headerData(logicalIndex, orientation(), Qt::DecorationRole);
    option.icon = decoration.value<QIcon>();
    if (option.icon.isNull())
        option.icon = decoration.value<QPixmap>();
    // While sorting is shown, every section is measured as if it carried the indicator, so widths
    // stay the same whichever column is sorted.
    if (isSortIndicatorShown())
        option.sortIndicator = QStyleOptionHeader::SortDown;
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
}
