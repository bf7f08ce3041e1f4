/*
 * The constructor installs record() as Qt's message handler and keeps the handler it replaced, and
 * a single static pointer names the live log. record() appends each message and passes it on to
 * that previous handler. The destructor puts the previous handler back and clears the pointer.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Records the diagnostic messages written while it lives; they still reach the previous handler.
// One at a time.
class MessageLog
{
public:
    MessageLog() : previous(qInstallMessageHandler(&MessageLog::record)) { current() = this; }
    ~MessageLog()
    {
        qInstallMessageHandler(previous);
        current() = nullptr;
    }
    MessageLog(const MessageLog &) = delete;
    MessageLog &operator=(const MessageLog &) = delete;

    QStringList messages() const { return lines; }
    QStringList startingWith(const QString &prefix) const
    {
        QStringList found;
        for (const QString &line : lines)
            if (line.startsWith(prefix))
                found << line;
        return found;
    }

private:
    // A function-local static gives this header-only class one shared pointer.
    static MessageLog *&current()
    {
        static MessageLog *log = nullptr;
        return log;
    }
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        MessageLog *log = current();
        // With no live log, the message is dropped and is not forwarded.
        if (!log)
            return;
        log->lines << text;
        // Forwarding happens only when a previous handler was returned at installation.
        if (log->previous)
            log->previous(type, context, text);
    }

    QtMessageHandler previous;
    QStringList lines;
};
