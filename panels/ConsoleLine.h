#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QMetaType>
#include <QString>

// One line of the debug console as data: when, which way and what. The console's two logs, the
// traffic log file and "Save…" all print it through the forms below, so they never disagree.
class ConsoleLine
{
    Q_DECLARE_TR_FUNCTIONS(ConsoleLine)

public:
    enum class Direction { Sent, Received, NotSent, Notice };

    // A received chunk shows at most this many bytes; the rest is counted, not shown, so a flood
    // cannot make one line (or the log file) grow without bound.
    static constexpr int MaxShownBytes = 256;

    ConsoleLine() = default;

    // What the adapter reports as sent (a command's text, or a frame's spaced hex) and the bytes
    // that went on the wire for it, which the hex log shows.
    static ConsoleLine sentText(const QDateTime &at, const QString &text, const QByteArray &wire);
    // A command's text, whose bytes are its characters.
    static ConsoleLine sentText(const QDateTime &at, const QString &text);
    // Bytes the operator typed in hex: shown as the spaced hex typed, never as glyphs.
    static ConsoleLine sentBytes(const QDateTime &at, const QByteArray &bytes);
    static ConsoleLine received(const QDateTime &at, const QByteArray &bytes);
    // A command that did not reach the device; payload is already in its display form.
    static ConsoleLine notSent(const QDateTime &at, const QString &payload, const QString &reason);
    // Link events, rejected replies, refusals.
    static ConsoleLine notice(const QDateTime &at, const QString &text);

    static QString mark(Direction direction);

    // The same line naming the link it went over or came from ("Serial", "Network").
    ConsoleLine onLink(const QString &linkName) const;

    Direction direction() const { return way; }
    QDateTime time() const { return at; }
    // The left log: the text where it is printable, else the bytes as hex.
    QString textForm() const;
    // The right log: the bytes as hex (a notice repeats its text, so the logs stay line for line).
    QString hexForm() const;
    // The log file and "Save…": the date, the direction, the text, and the hex of received bytes.
    QString fileForm() const;

private:
    ConsoleLine(const QDateTime &at, Direction way, const QString &text, const QString &hex);
    QString stamped(const QString &payload) const;
    QString linked(const QString &payload) const;

    QDateTime at;
    Direction way = Direction::Notice;
    QString text;
    QString hex;
    QString link;
};

Q_DECLARE_METATYPE(ConsoleLine)
