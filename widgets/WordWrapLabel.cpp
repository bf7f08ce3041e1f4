/*
 * Keeps a word-wrapped label from getting narrower than its widest whitespace-separated word plus
 * its margins, so lines break only at whitespace.
 */
#include "WordWrapLabel.h"

#include <QRegularExpression>

WordWrapLabel::WordWrapLabel(QWidget *parent)
    : QLabel(parent)
{
    setWordWrap(true);
}

QSize WordWrapLabel::minimumSizeHint() const
{
    QSize hint = QLabel::minimumSizeHint();
    const int margins = contentsMargins().left() + contentsMargins().right() + 2 * margin();
    // With a base hint of 50 px, a widest word of 80 px and 4 px of margins, the width becomes 84.
    hint.setWidth(qMax(hint.width(), longestWordWidth() + margins));
    return hint;
}

int WordWrapLabel::longestWordWidth() const
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    int widest = 0;
    for (const QString &word : text().split(spaces, Qt::SkipEmptyParts))
        widest = qMax(widest, fontMetrics().horizontalAdvance(word));
    return widest;
}
