/*
 * Checks the link and ID options a program collected: the rules between --serial, --baud and --tcp
 * first, then each value against the device's baud rates, a host-and-port form and the matrix ID
 * range. readLink and readId both record the problem through fail, and leave the parsed kind,
 * endpoint and ID in the public fields for the caller to read once read() returns true.
 */
#include "LinkOptions.h"

#include "settings/DeviceFacts.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

constexpr int PortMax = 65535;

bool isDecimal(const QString &text)
{
    // Digits only: a sign, a space or any other character fails here before toInt sees the text.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

// The number a decimal text holds, if it lies in low to high; else -1.
int numberIn(const QString &text, int low, int high)
{
    bool ok = false;
    const int value = isDecimal(text) ? text.toInt(&ok) : -1;
    // ok stays false for text that is not decimal or overflows int, so both give -1, as does an
    // in-range miss, e.g. "70000" with high 65535.
    return ok && value >= low && value <= high ? value : -1;
}

bool isBaudRate(const QString &text)
{
    // Compared as text, so a padded form such as one with a leading zero never matches a rate.
    for (const int rate : DeviceFacts::BaudRates) {
        if (text == QString::number(rate))
            return true;
    }
    return false;
}

} // namespace

QString LinkOptions::baudRates(const QString &separator)
{
    QStringList rates;
    for (const int rate : DeviceFacts::BaudRates)
        rates << QString::number(rate);
    return rates.join(separator);
}

bool LinkOptions::readLink()
{
    // The three options that must carry a value; names holds their spellings in the same order for
    // the message.
    const Option *valued[] = {&serial, &baud, &tcp};
    const char *names[] = {"--serial", "--baud", "--tcp"};
    for (int i = 0; i < 3; ++i) {
        if (valued[i]->given && valued[i]->value.isEmpty())
            return fail(tr("option %1 needs a value").arg(QLatin1String(names[i])));
    }
    // The pairing rules come before any value is read, so a command line with both links reports
    // that rather than a bad port.
    if (serial.given && tcp.given)
        return fail(tr("give either --serial or --tcp, not both"));
    if (!serial.given && !tcp.given)
        return fail(tr("no link given: use --serial PORT or --tcp HOST[:PORT]"));
    if (baud.given && !serial.given)
        return fail(tr("--baud is for a serial link (--serial PORT)"));
    if (serial.given && !readSerial())
        return false;
    if (tcp.given) {
        // kind is set before the host is read, so a failed --tcp still leaves kind as Net.
        kind = LinkKind::Net;
        if (!readHostPort(QStringLiteral("--tcp"), tcp.value, QString::fromLatin1(DeviceFacts::DefaultNetPort).toInt(),
                          endpoint, problem))
            return false;
    }
    return true;
}

bool LinkOptions::readSerial()
{
    kind = LinkKind::Serial;
    // With no --baud the default rate still goes through the same check.
    const QString rate = baud.given ? baud.value : QString::fromLatin1(DeviceFacts::DefaultBaud);
    if (!isBaudRate(rate))
        return fail(tr("--baud: %1 is neither %2").arg(rate, baudRates(tr(" nor "))));
    endpoint = {serial.value, rate.toInt()};
    return true;
}

bool LinkOptions::readId()
{
    if (!id.given)
        return true;
    // Anything outside 0 to MatrixIdMax gives -1, e.g. "256"; "-1" fails already for its sign.
    matrixId = numberIn(id.value, 0, MatrixIdMax);
    if (matrixId < 0)
        return fail(tr("--id: \"%1\" is not a matrix ID (a number 0-%2)").arg(id.value).arg(MatrixIdMax));
    idGiven = true;
    return true;
}

bool LinkOptions::readHostPort(const QString &option, const QString &text, int defaultPort, LinkEndpoint &endpoint,
                               QString &error)
{
    // Either a bracketed IPv6 literal (hex digits, colons, dots, a zone after %) or a plain host
    // of letters, digits, dots, underscores and hyphens, then an optional colon and port text with
    // no further colon.
    static const QRegularExpression form(QStringLiteral("^(?:\\[([0-9A-Fa-f:.%]+)\\]|([A-Za-z0-9._-]+))(?::([^:]*))?$"));
    static const QRegularExpression bareV6(QStringLiteral("^[0-9A-Fa-f]*:[0-9A-Fa-f:.]*:[0-9A-Fa-f.]*$"));
    // Tried first: "fe80::1" has at least two colons and only hex digits, so it takes defaultPort,
    // whereas form's plain host allows no colon and would refuse it.
    if (bareV6.match(text).hasMatch()) {
        endpoint = {text, defaultPort};
        return true;
    }
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) {
        error = tr("%1: \"%2\" is not HOST[:PORT]").arg(option, text);
        return false;
    }
    // Capture 1 is the address inside brackets, capture 2 the plain host; only one of them takes
    // part in a match.
    const QString host = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    // capturedStart is -1 when no port part matched, so "host" takes defaultPort, while "host:"
    // matches an empty port that numberIn refuses, as it does "host:0" and "host:70000".
    const int port = m.capturedStart(3) < 0 ? defaultPort : numberIn(m.captured(3), 1, PortMax);
    if (port < 0) {
        error = tr("%1: port \"%2\" is not a number 1-%3").arg(option, m.captured(3)).arg(PortMax);
        return false;
    }
    endpoint = {host, port};
    return true;
}

bool LinkOptions::fail(const QString &message)
{
    // Only the last message is kept; returning false lets callers write return fail(...).
    problem = message;
    return false;
}
