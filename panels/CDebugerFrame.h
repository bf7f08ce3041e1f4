#pragma once

#include <QFrame>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

// The raw traffic strip: every command the protocol adapter sends, time-stamped, once as text
// and once as hexadecimal bytes, and an entry line that sends text or exact hexadecimal bytes.
class CDebugerFrame : public QFrame
{
    Q_OBJECT

public:
    explicit CDebugerFrame(QWidget *parent = nullptr);

public slots:
    void clickSend();
    void clickCheckBox();
    void onDataSending(QString strValue);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QGroupBox *entryGroup;
    QTextEdit *textLog;
    QTextEdit *hexLog;
    QCheckBox *hexBox;
    QLineEdit *entry;
    QPushButton *sendButton;
};
