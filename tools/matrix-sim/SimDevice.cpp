/*
 * Simulates the switcher's command handling. handle takes one item from a FrameReader: frames go
 * to handleFrame, texts to handleText, and broken items become rejections. handleFrame looks up
 * group and function in the commands table, checks the data size, and calls the member that
 * changes current. handleText serves the HWC, HWR and HWS texts against card. Every handler
 * returns a Response with a report line for the log, an optional reply and flags. done marks a
 * Response understood; rejected prefixes the report. statusReply builds the reply frames for the
 * status queries from current.
 */
#include "SimDevice.h"

#include "DeviceFrame.h"

#include "settings/OutputResolution.h"

#include <QMap>
#include <QStringList>

namespace {

constexpr int NibbleBits = 4;
constexpr int NibbleMask = 0x0F;
constexpr int MaskBits = 16;
// Audio channels count from 1, matching UA1 to UA4 in the reports.
constexpr int AudioChannels = 4;

// Input-signal codes: the device numbers HDMI2 and HDMI4 out of order.
const QMap<quint8, QString> &signalNames()
{
    // Built once, on the first call, and shared by every later call.
    static const QMap<quint8, QString> names{
        {0x00, QStringLiteral("HDMI1")}, {0x03, QStringLiteral("HDMI2")}, {0x02, QStringLiteral("HDMI3")},
        {0x01, QStringLiteral("HDMI4")}, {0x05, QStringLiteral("DP")}};
    return names;
}

SimDevice::Response done(const QString &report, const QByteArray &reply = QByteArray())
{
    SimDevice::Response r;
    r.report = report;
    r.reply = reply;
    r.understood = true;
    return r;
}

SimDevice::Response rejected(const QString &report)
{
    SimDevice::Response r;
    r.report = QStringLiteral("rejected: ") + report;
    return r;
}

// Quoted text when every byte is printable, else the bytes in hexadecimal.
QString shown(const QByteArray &bytes)
{
    // Any control byte or byte above 0x7E switches to hexadecimal. This also covers bytes at or
    // above 0x80 that read as negative through a signed char.
    for (const char c : bytes) {
        if (c < 0x20 || c > 0x7E)
            return QStringLiteral("bytes ") + DeviceFrame::hex(bytes);
    }
    return QLatin1Char('"') + QString::fromLatin1(bytes) + QLatin1Char('"');
}

// "output 3" or "outputs 1-4, 7" for outputs counted from 0.
QString outputList(const QList<int> &outputs)
{
    // Example: {0,1,2,3,6} extends j while each next output is one more, giving "1-4" and then
    // "7", so "outputs 1-4, 7". Whether "output" or "outputs" is used depends on the number of
    // outputs, not of parts.
    QStringList parts;
    for (int i = 0; i < outputs.size();) {
        int j = i;
        while (j + 1 < outputs.size() && outputs.at(j + 1) == outputs.at(j) + 1)
            ++j;
        parts << (j == i ? QString::number(outputs.at(i) + 1)
                         : QStringLiteral("%1-%2").arg(outputs.at(i) + 1).arg(outputs.at(j) + 1));
        i = j + 1;
    }
    return (outputs.size() == 1 ? QStringLiteral("output ") : QStringLiteral("outputs "))
        + parts.join(QStringLiteral(", "));
}

QString maskBits(int mask)
{
    // Sixteen binary digits, zero-padded, highest bit first: 5 gives 0000000000000101.
    return QStringLiteral("%1").arg(mask, MaskBits, 2, QLatin1Char('0'));
}

char byteOf(int value)
{
    // Keeps the low eight bits, which lets turnMask >> 8 and turnMask yield its high and low
    // bytes.
    return static_cast<char>(value & 0xFF);
}

} // namespace

// The card starts from the defaults, the same values HWR restores.
SimDevice::SimDevice() : card(NetCard::defaults()) {}

QString SimDevice::signalName(quint8 code)
{
    // An unknown code gives an empty name, which setInputSignal treats as a rejection.
    return signalNames().value(code);
}

QString SimDevice::resolutionName(int index)
{
    // setResolution treats an empty name as an index outside the list.
    return OutputResolution::deviceNames().value(index);
}

const QList<SimDevice::Command> &SimDevice::commands()
{
    // Each entry gives group, function, the exact number of data bytes, and the handler.
    // handleFrame uses the first entry whose group and function match. The route table needs
    // OutputCount / 2 bytes because each byte packs two outputs. The three status queries share
    // answerStatus, which receives the function to choose its reply.
    static const QList<Command> table{
        {SpliceGroup, 0x00, 1, &SimDevice::selectSplice},
        {SpliceGroup, 0x01, 1, &SimDevice::setInputSignal},
        {SpliceGroup, 0x02, 3, &SimDevice::setSpliceModel},
        {SpliceGroup, 0x04, 4, &SimDevice::setSpliceAddress},
        {SpliceGroup, 0x05, 1, &SimDevice::setAddressDisplay},
        {SpliceGroup, ModelQuery, 1, &SimDevice::answerStatus},
        {SpliceGroup, RouteQuery, 1, &SimDevice::answerStatus},
        {SpliceGroup, ExtraQuery, 1, &SimDevice::answerStatus},
        {MatrixGroup, 0x00, 1, &SimDevice::selectMatrix},
        {MatrixGroup, 0x01, SwitcherState::OutputCount / 2, &SimDevice::setRouteTable},
        {MatrixGroup, 0x80, 1, &SimDevice::setAudio},
        {ResolutionGroup, 0x00, 1, &SimDevice::setResolution},
    };
    return table;
}

SimDevice::Response SimDevice::handle(const FrameReader::Item &item)
{
    switch (item.kind) {
    case FrameReader::Item::Frame:
        return handleFrame(item.bytes);
    case FrameReader::Item::Text:
        return handleText(item.bytes);
    case FrameReader::Item::BadChecksum:
        return rejected(QStringLiteral("wrong checksum, frame dropped: ") + DeviceFrame::hex(item.bytes));
    case FrameReader::Item::BadLength:
        return rejected(QStringLiteral("impossible frame length, header dropped: ") + DeviceFrame::hex(item.bytes));
    }
    // Reached only for a kind outside the four handled above.
    return rejected(shown(item.bytes));
}

SimDevice::Response SimDevice::handleFrame(const QByteArray &frame)
{
    const quint8 group = DeviceFrame::group(frame);
    const quint8 function = DeviceFrame::function(frame);
    const QByteArray data = DeviceFrame::data(frame);
    // A linear search. A matching command with the wrong data size is rejected at once; no further
    // entry is tried.
    for (const Command &command : commands()) {
        if (command.group != group || command.function != function)
            continue;
        // Example: setSpliceModel with two data bytes is refused here. The report names the two
        // command bytes, 3 needed, 2 got, and the whole frame.
        if (data.size() != command.dataSize) {
            return rejected(QStringLiteral("command %1 needs %2 data bytes, got %3: %4")
                                .arg(DeviceFrame::hex(frame.mid(DeviceFrame::GroupOffset, 2)))
                                .arg(command.dataSize)
                                .arg(data.size())
                                .arg(DeviceFrame::hex(frame)));
        }
        // The function is passed on so that answerStatus can tell the three queries apart.
        return (this->*command.apply)(function, data);
    }
    return rejected(QStringLiteral("unknown command (group %1, function %2): %3")
                        .arg(DeviceFrame::hex(QByteArray(1, static_cast<char>(group))),
                             DeviceFrame::hex(QByteArray(1, static_cast<char>(function))),
                             DeviceFrame::hex(frame)));
}

SimDevice::Response SimDevice::handleText(const QByteArray &text)
{
    // The text must equal HWC exactly. HWS, by contrast, carries its setting after the three
    // letters.
    if (text == "HWC")
        return done(QStringLiteral("network card query answered: ") + card.describe(), card.queryReply());
    if (text == "HWR") {
        // Restores every field, port and MAC included, not just the three that HWS sets.
        card = NetCard::defaults();
        Response r = done(QStringLiteral("network card reset to its defaults: ") + card.describe());
        r.cardChanged = true;
        return r;
    }
    if (text.startsWith("HWS")) {
        // Works on a copy and assigns it to card only after the setting parsed.
        NetCard changed = card;
        if (!changed.applySetting(text.mid(3))) {
            return rejected(QStringLiteral("network card setting %1 is not an address, a mask and a gateway "
                                           "(twelve numbers of 0 to 255 joined by dots)")
                                .arg(shown(text)));
        }
        card = changed;
        Response r = done(QStringLiteral("network card set: address %1, mask %2, gateway %3")
                              .arg(card.ip, card.subnet, card.gateway));
        r.cardChanged = true;
        return r;
    }
    return rejected(QStringLiteral("not understood: ") + shown(text));
}

SimDevice::Response SimDevice::selectSplice(quint8, const QByteArray &)
{
    current.lastGroup = SwitcherState::Group::Splice;
    return done(QStringLiteral("splice (video wall) group selected"));
}

SimDevice::Response SimDevice::setInputSignal(quint8, const QByteArray &data)
{
    // handleFrame has already checked that data holds exactly one byte.
    const quint8 code = DeviceFrame::byteAt(data, 0);
    const QString name = signalName(code);
    if (name.isEmpty())
        return rejected(QStringLiteral("unknown input signal code %1").arg(DeviceFrame::hex(data)));
    current.inputSignal = code;
    return done(QStringLiteral("video wall input signal: ") + name);
}

SimDevice::Response SimDevice::setSpliceModel(quint8, const QByteArray &data)
{
    const int model = DeviceFrame::byteAt(data, 0);
    // The high nibble holds columns, the low nibble rows: 0x34 gives 3 columns and 4 rows.
    current.columns = model >> NibbleBits;
    current.rows = model & NibbleMask;
    current.columnGap = DeviceFrame::byteAt(data, 1);
    current.rowGap = DeviceFrame::byteAt(data, 2);
    return done(QStringLiteral("video wall: %1 rows x %2 columns, row gap %3, column gap %4")
                    .arg(current.rows)
                    .arg(current.columns)
                    .arg(current.rowGap)
                    .arg(current.columnGap));
}

SimDevice::Response SimDevice::setSpliceAddress(quint8, const QByteArray &data)
{
    // Two bytes, high byte first: 0x01 and 0x02 give 258.
    current.turnMask = DeviceFrame::byteAt(data, 0) * 256 + DeviceFrame::byteAt(data, 1);
    const int physical = DeviceFrame::byteAt(data, 2) + 1;
    const int software = DeviceFrame::byteAt(data, 3) + 1;
    // Display numbers count from 1, so bit physical - 1 of the mask tells whether the display is
    // turned. With mask 258, display 2 tests bit 1 and is turned. Numbers above 16 have no bit.
    const bool turned = physical <= MaskBits && (current.turnMask >> (physical - 1)) & 1;
    return done(QStringLiteral("display %1 takes address %2%3; turn mask %4")
                    .arg(physical)
                    .arg(software)
                    .arg(turned ? QStringLiteral(", turned") : QString())
                    .arg(maskBits(current.turnMask)));
}

SimDevice::Response SimDevice::setAddressDisplay(quint8, const QByteArray &data)
{
    const quint8 value = DeviceFrame::byteAt(data, 0);
    // Only 0 and 1 are accepted; 1 shows the addresses.
    if (value > 1)
        return rejected(QStringLiteral("address display value %1 is neither 00 nor 01").arg(DeviceFrame::hex(data)));
    current.addressDisplay = value == 1;
    return done(current.addressDisplay ? QStringLiteral("display addresses shown")
                                       : QStringLiteral("display addresses hidden"));
}

SimDevice::Response SimDevice::answerStatus(quint8 function, const QByteArray &)
{
    // The status frame becomes the reply sent back to the panel, and its bytes also appear in the
    // report.
    const QByteArray reply = statusReply(function);
    return done(QStringLiteral("status query %1 answered: %2")
                    .arg(DeviceFrame::hex(QByteArray(1, static_cast<char>(function))), DeviceFrame::hex(reply)),
                reply);
}

SimDevice::Response SimDevice::selectMatrix(quint8, const QByteArray &)
{
    current.lastGroup = SwitcherState::Group::Matrix;
    return done(QStringLiteral("matrix group selected"));
}

SimDevice::Response SimDevice::setRouteTable(quint8, const QByteArray &data)
{
    // Keyed by input, so the report lists inputs in ascending order, each with its outputs.
    QMap<int, QList<int>> changed; // input -> outputs that now show it
    for (int i = 0; i < data.size(); ++i) {
        const int packed = DeviceFrame::byteAt(data, i);
        // The low nibble is the even output, the high nibble the odd one. Byte 0x21 at index 0
        // puts input 1 on output 0 and input 2 on output 1, reported from 1 as output 1 showing
        // input 2 and output 2 showing input 3.
        const int inputs[2] = {packed & NibbleMask, packed >> NibbleBits};
        for (int half = 0; half < 2; ++half) {
            const int output = 2 * i + half;
            // Every output is stored, but only outputs whose input changed are reported.
            if (current.routes[output] != inputs[half])
                changed[inputs[half]].append(output);
            current.routes[output] = inputs[half];
        }
    }
    if (changed.isEmpty())
        return done(QStringLiteral("route table unchanged"));
    QStringList parts;
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        parts << QStringLiteral("%1 now %2 input %3")
                     .arg(outputList(it.value()), it.value().size() == 1 ? QStringLiteral("shows")
                                                                         : QStringLiteral("show"))
                     .arg(it.key() + 1);
    return done(QStringLiteral("route table: ") + parts.join(QStringLiteral("; ")));
}

SimDevice::Response SimDevice::setAudio(quint8, const QByteArray &data)
{
    const int value = DeviceFrame::byteAt(data, 0);
    // Values outside 1 to 4 leave the audio channel as it was.
    if (value < 1 || value > AudioChannels)
        return rejected(QStringLiteral("audio channel %1 is not one of UA1 to UA4").arg(value));
    current.audio = value;
    return done(QStringLiteral("audio: UA%1").arg(value));
}

SimDevice::Response SimDevice::setResolution(quint8, const QByteArray &data)
{
    const int index = DeviceFrame::byteAt(data, 0);
    const QString name = resolutionName(index);
    if (name.isEmpty())
        return rejected(QStringLiteral("resolution index %1 is not in the list of %2")
                            .arg(index)
                            .arg(OutputResolution::Count));
    // The index is stored only once it names a resolution.
    current.resolution = index;
    return done(QStringLiteral("output resolution: %1 (%2)").arg(name).arg(index));
}

QByteArray SimDevice::statusReply(quint8 query) const
{
    // An unknown query returns an empty array without building a frame. The commands table routes
    // only the three queries here.
    QByteArray data;
    switch (query) {
    case ModelQuery:
        // The panel reads offsets 6 to 10 (model, column gap, row gap, turn mask); offset 5 carries
        // the input signal code, which it skips.
        data.append(static_cast<char>(current.inputSignal));
        data.append(byteOf((current.columns << NibbleBits) | (current.rows & NibbleMask)));
        data.append(byteOf(current.columnGap));
        data.append(byteOf(current.rowGap));
        // High byte first, mirroring how setSpliceAddress reads the mask.
        data.append(byteOf(current.turnMask >> 8));
        data.append(byteOf(current.turnMask));
        break;
    case RouteQuery:
        for (int i = 0; i < SwitcherState::OutputCount / 2; ++i)
            data.append(byteOf((current.routes[2 * i + 1] << NibbleBits) | current.routes[2 * i]));
        break;
    case ExtraQuery:
        // The panel reads none of this block; it holds each output's input unpacked, the audio
        // channel and the resolution index.
        for (const int input : current.routes)
            data.append(byteOf(input));
        // After the unpacked routes come the audio channel and then the resolution index.
        data.append(byteOf(current.audio));
        data.append(byteOf(current.resolution));
        break;
    default:
        return QByteArray();
    }
    // Replies in the splice group with the query's own function, so the length byte follows each
    // case's data size.
    return DeviceFrame::build(SpliceGroup, query, data);
}
