#pragma once

#include <QObject>
#include <QString>

// Where a panel says why it refused an action (no link, nothing ticked, a value out of range).
// The console logs every refusal and the window shows the latest one as a short status text, so no
// click is ever ignored without a word.
class OperatorNotice : public QObject
{
    Q_OBJECT

public:
    static OperatorNotice &instance();

    // text: translated, short, saying what was refused and why.
    void refuse(const QString &text);

signals:
    void refused(QString text);

private:
    OperatorNotice() = default;
    Q_DISABLE_COPY(OperatorNotice)
};
