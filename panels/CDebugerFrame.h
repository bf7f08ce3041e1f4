#pragma once

#include "ConsoleLine.h"

#include <QFrame>
#include <QList>
#include <QString>

class ConsoleFeed;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTextEdit;
class TrafficLog;

// The raw traffic strip: every line of the console feed (sent, received, not sent, link events,
// refusals), time-stamped and marked by direction, once as text and once as hexadecimal bytes; an
// entry line that sends text or exact hexadecimal bytes; "Save…" for what it shows. Every line also
// goes to the day's traffic log file. The display keeps the last MaxLines lines.
class CDebugerFrame : public QFrame
{
    Q_OBJECT

public:
    explicit CDebugerFrame(QWidget *parent = nullptr);

    static constexpr int MaxLines = 2000;
    // Far above any device command (the longest the panels send is under a hundred bytes).
    static constexpr int MaxCommandBytes = 4096;
    // Enough for the hex form of any text the entry takes, so ticking "Hex" never cuts.
    static constexpr int EntryCapacity = 1 << 17;

    // The lines shown, oldest first.
    const QList<ConsoleLine> &lines() const { return shown; }

public slots:
    void clickSend();
    void clickCheckBox();
    void clickSave();
    void onDataSending(QString strValue);
    void addLine(const ConsoleLine &line);

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildEntryRow();
    void retranslate();
    void refuse(const QString &text);
    // The entry as the bytes it sends; false (and said why) when it cannot go as one command.
    bool commandBytes(QByteArray &bytes);
    bool saveTo(const QString &path, QString &error) const;

    QGroupBox *entryGroup;
    QTextEdit *textLog;
    QTextEdit *hexLog;
    QCheckBox *hexBox;
    QLineEdit *entry;
    QPushButton *sendButton;
    QPushButton *saveButton;
    ConsoleFeed *feed;
    TrafficLog *trafficLog;
    QList<ConsoleLine> shown;
};
