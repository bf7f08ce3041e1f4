#pragma once

#include <QComboBox>

// A combo box for long entries such as serial device paths: its width no longer follows its
// longest entry, it shows the end of a current text too long for it ("…/serial/by-id/usb-0"), and
// its tool tip holds the whole current text.
class ElidingComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ElidingComboBox(QWidget *parent = nullptr);

    // The current text as the box draws it.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void showWholeText(const QString &text);
};
