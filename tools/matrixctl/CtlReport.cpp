/*
 * Turns what the device reported into output lines: "name: value" text for people, or one compact
 * JSON object per line for scripts. Status decodes the turn mask into the addresses of its set
 * bits, and prints routes from a map of output to input, all counted from 1. escaped and printable
 * keep text from files or the device from controlling the terminal. outputsAndInputs inverts an
 * output-to-input map and folds each input's outputs into ranges.
 */
#include "CtlReport.h"

#include "protocol/HexText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QStringList>

namespace {

constexpr int MaskBits = 16;

// Only the low 16 bits are read, and each set bit gives its address counted from 1: a mask of 5
// gives addresses 1 and 3.
QList<int> turnedAddresses(int mask)
{
    QList<int> addresses;
    for (int bit = 0; bit < MaskBits; ++bit) {
        if (mask & (1 << bit))
            addresses << bit + 1;
    }
    return addresses;
}

QString jsonLine(const QJsonObject &object)
{
    // A compact document carries no trailing newline, so one is added here to keep one object per
    // line.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
}

QString statusJson(const CtlDeviceStatus &s, const CtlPortNames &names)
{
    QJsonArray turned;
    for (int address : turnedAddresses(s.turnMask))
        turned.append(address);
    QJsonArray routes;
    // The JSON form gives each name as it is, empty when the port has none, while the text form
    // uses the shown forms such as "2 (Stage camera)".
    for (auto it = s.routes.cbegin(); it != s.routes.cend(); ++it)
        routes.append(QJsonObject{{"output", it.key() + 1},
                                  {"input", it.value() + 1},
                                  {"outputName", names.outputName(it.key())},
                                  {"inputName", names.inputName(it.value())}});
    return jsonLine(QJsonObject{{"rows", s.wall.row},
                                {"columns", s.wall.column},
                                {"rowGap", s.wall.rowGap},
                                {"columnGap", s.wall.columnGap},
                                {"turnMask", s.turnMask},
                                {"turned", turned},
                                {"routes", routes}});
}

QString statusText(const CtlDeviceStatus &s, const CtlPortNames &names)
{
    QStringList turned;
    for (int address : turnedAddresses(s.turnMask))
        turned << QString::number(address);
    QString text = QStringLiteral("rows: %1\ncolumns: %2\nrow gap: %3\ncolumn gap: %4\n")
                       .arg(s.wall.row)
                       .arg(s.wall.column)
                       .arg(s.wall.rowGap)
                       .arg(s.wall.columnGap);
    // The mask is printed as 16 binary digits padded with zeros: 5 prints as 0000000000000101.
    text += QStringLiteral("turn mask: %1\n").arg(s.turnMask, MaskBits, 2, QLatin1Char('0'));
    text += QStringLiteral("turned: %1\n").arg(turned.isEmpty() ? QStringLiteral("none") : turned.join(QLatin1Char(' ')));
    for (auto it = s.routes.cbegin(); it != s.routes.cend(); ++it)
        text += QStringLiteral("output %1: input %2\n").arg(names.shownOutput(it.key()), names.shownInput(it.value()));
    return text;
}

} // namespace

QString CtlReport::status(const CtlDeviceStatus &status, const CtlPortNames &names, bool json)
{
    return json ? statusJson(status, names) : statusText(status, names);
}

QString CtlReport::netCard(const NetCardReply &card, bool json)
{
    if (json) {
        return jsonLine(QJsonObject{{"ip", card.ip},
                                    {"port", card.port},
                                    {"subnet", card.subnet},
                                    {"gateway", card.gateway},
                                    {"mac", card.mac}});
    }
    return QStringLiteral("ip: %1\nport: %2\nsubnet: %3\ngateway: %4\nmac: %5\n")
        .arg(card.ip, card.port, card.subnet, card.gateway, card.mac);
}

QString CtlReport::ports(const QList<SerialPortName> &ports, bool json)
{
    QString text;
    for (const SerialPortName &port : ports) {
        if (json) {
            text += jsonLine(QJsonObject{{"name", port.name},
                                         {"device", port.device},
                                         {"description", port.description},
                                         {"manufacturer", port.manufacturer}});
        } else {
            // The fields are separated by tabs, so an empty field leaves two tabs side by side and
            // the columns stay in place.
            text += QStringList{port.name, port.device, port.description, port.manufacturer}.join(QLatin1Char('\t'))
                + QLatin1Char('\n');
        }
    }
    return text;
}

QString CtlReport::echo(const QString &sent, bool rawBytes)
{
    // With rawBytes, each character is taken as one Latin-1 byte before it is shown as hex.
    return (rawBytes ? HexText::toHexString(sent.toLatin1()) : sent) + QLatin1Char('\n');
}

QString CtlReport::printable(const QString &text)
{
    QString shown = text;
    for (QChar &c : shown) {
        // This works per UTF-16 unit, so each half of a surrogate pair fails isPrint and becomes
        // its own dot.
        if (!c.isPrint())
            c = QLatin1Char('.');
    }
    return shown;
}
QString CtlReport::escaped(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const uint c : text.toUcs4()) { // by code point: a character beyond U+FFFF is printable whole
        if (QChar::isPrint(c) || c == ' ')
            shown += QString::fromUcs4(&c, 1);
        else
            shown += QStringLiteral("\\u{%1}").arg(c, 4, 16, QLatin1Char('0'));
    }
    return shown;
}

namespace {

// "2-4, 6, 8-16" from numbers counted from 0, in rising order.
QString rangesOf(const QList<int> &sorted)
{
    QStringList ranges;
    // Each pass extends last while the numbers stay consecutive: {1, 2, 3, 5} gives "2-4" and then
    // "6", joined as "2-4, 6".
    for (int i = 0; i < sorted.size();) {
        int last = i;
        while (last + 1 < sorted.size() && sorted.at(last + 1) == sorted.at(last) + 1)
            ++last;
        ranges << (last == i ? QString::number(sorted.at(i) + 1)
                             : QStringLiteral("%1-%2").arg(sorted.at(i) + 1).arg(sorted.at(last) + 1));
        i = last + 1;
    }
    return ranges.join(QStringLiteral(", "));
}

} // namespace

QString CtlReport::outputsAndInputs(const QMap<int, int> &inputOfOutput)
{
    // Outputs are visited in rising order, so each input's list comes out sorted, as rangesOf
    // requires. The map {0→0, 1→0, 2→2} gives "outputs 1-2 to input 1; output 3 to input 3".
    QMap<int, QList<int>> outputsOfInput; // QMap keeps inputs and outputs in rising order
    for (auto it = inputOfOutput.cbegin(); it != inputOfOutput.cend(); ++it)
        outputsOfInput[it.value()] << it.key();
    QStringList parts;
    for (auto it = outputsOfInput.cbegin(); it != outputsOfInput.cend(); ++it) {
        const QString word = it.value().size() == 1 ? QStringLiteral("output") : QStringLiteral("outputs");
        parts << QStringLiteral("%1 %2 to input %3").arg(word, rangesOf(it.value())).arg(it.key() + 1);
    }
    return parts.join(QStringLiteral("; "));
}
