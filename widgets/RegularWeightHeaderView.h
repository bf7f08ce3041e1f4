#pragma once

#include <QHeaderView>

// A header that measures its sections in its own font. Qt's header measures every section in
// bold (room for a highlighted section), which opens a bold face at start for a table whose
// columns have set widths and whose header is never drawn bold: with a CJK font that face costs
// memory and time before the first frame and changes nothing drawn.
class RegularWeightHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    explicit RegularWeightHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
};
