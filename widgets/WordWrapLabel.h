#pragma once

#include <QLabel>

// A label that breaks its text into lines only where the text has a space: it never gets
// narrower than its longest word, so "physical address" may take two lines while a word such as
// 物理地址 stays whole.
class WordWrapLabel : public QLabel
{
    Q_OBJECT

public:
    explicit WordWrapLabel(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;

    // The width of the widest part of the text between spaces.
    int longestWordWidth() const;
};
