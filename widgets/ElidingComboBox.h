#pragma once

#include <QComboBox>

// A combo box for long entries such as serial device paths: its width no longer follows its
// longest entry, a current text too long for it shows its start ("/home/operator/.lo…"), or for
// a stable device name the name alone shortened in the middle ("usb-FTDI_F…if00-port0"), and its
// tool tip holds the whole current text. Editable, its line edit shows the start of the text
// whenever the operator is not typing in it.
class ElidingComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ElidingComboBox(QWidget *parent = nullptr);

    // The current text as the box draws it.
    QString shownText() const;
    // Where the box draws it: the style's field for the text, inside its padding.
    QRect labelRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void childEvent(QChildEvent *event) override;

private slots:
    void showWholeText(const QString &text);
};
