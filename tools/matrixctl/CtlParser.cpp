/*
 * Parses matrixctl's command line into a Result: a plan to run, a help text or one error message.
 * parse first splits the words into options (gathered in an Options record) and commands cut at
 * "--", answers help and version at once, and sends "ports" down its own path. Otherwise it reads
 * the link and matrix ID, turns each command into a step through its table entry's read handler
 * with a StepReader, then checks rules that span steps: netcard order on TCP, --once and --since.
 * Every stage returns an error text that is empty on success, and the first non-empty one ends
 * parsing.
 */
#include "CtlParser.h"

#include "service/ServiceOptions.h"

#include "BuildInfo.h"
#include "CtlCommands.h"
#include "CtlFacts.h"
#include "CtlHelp.h"
#include "protocol/DottedAddress.h"
#include "protocol/HexText.h"
#include "protocol/LinkOptions.h"
#include "settings/OutputResolution.h"
#include "settings/PresetStore.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <climits>

namespace {

// Also the prefix of every long option, so a word starting with it is split at "=". splitLine
// tests for the bare separator before it asks whether a word is an option.
const QString Separator = QStringLiteral("--");

// What the options of the line said, before they are checked against each other.
struct Options
{
    // Each valued option has a matching Given flag. The flag catches a repeated option and tells
    // an option that was given from one that was left out. A given option never holds an empty
    // value.
    QString serial, baud, tcp, id, server, tokenFile, since;
    bool serialGiven = false, baudGiven = false, tcpGiven = false, idGiven = false, serverGiven = false, tokenFileGiven = false,
         sinceGiven = false;
    bool json = false, verbose = false, help = false, version = false, assumeRoutes = false, once = false;
};

QString tr(const char *text)
{
    return CtlParser::tr(text);
}

QString generalHint()
{
    return tr("\nTry \"matrixctl --help\".");
}

QString commandHint(const QString &command)
{
    return CtlHelp::hintFor(command);
}

// "-5" is a number that is out of range, not an option.
bool looksLikeOption(const QString &word)
{
    // "-x" and "--json" count as options, while "-5" and a lone "-" do not. Such words become
    // arguments, and a later range check or name lookup rejects them.
    return word.size() > 1 && word.at(0) == QLatin1Char('-') && !word.at(1).isDigit();
}

bool isKnownOption(const QString &word)
{
    static const QStringList names{"-h",     "--help", "-v", "--verbose", "--json", "--version",
                                   "--serial", "--baud", "--tcp", "--id", "--server", "--assume-routes",
                                   "--once", "--token-file", "--since"};
    // Only the part before "=" is compared, so "--since=..." counts as known. splitLine uses this
    // only to decide whether a dash word after "send" is the text.
    return names.contains(word.section(QLatin1Char('='), 0, 0));
}

// Takes the option at args[i] (and its value, which may follow as the next word or after "=").
// Returns the error, or an empty text.
QString takeOption(const QStringList &args, int &i, Options &o)
{
    const QString word = args.at(i);
    // Only long options carry a value after "=". "-h=1" keeps its whole text as the name, matches
    // nothing and is reported as unknown.
    const int eq = word.startsWith(Separator) ? word.indexOf(QLatin1Char('=')) : -1;
    const QString name = eq < 0 ? word : word.left(eq);

    struct Valued { const char *name; QString *value; bool *given; };
    const Valued valued[] = {{"--serial", &o.serial, &o.serialGiven},
                             {"--baud", &o.baud, &o.baudGiven},
                             {"--tcp", &o.tcp, &o.tcpGiven},
                             {"--id", &o.id, &o.idGiven},
                             {"--server", &o.server, &o.serverGiven},
                             {"--token-file", &o.tokenFile, &o.tokenFileGiven},
                             {"--since", &o.since, &o.sinceGiven}};
    for (const Valued &v : valued) {
        if (name != QLatin1String(v.name))
            continue;
        if (*v.given)
            return tr("option %1 is given twice").arg(name);
        QString value;
        // The value comes after "=" or from the next word, unless the next word is the separator.
        // "--id=" and a trailing "--id" both leave it empty and fail. "--id -3" takes "-3" as the
        // value.
        if (eq >= 0)
            value = word.mid(eq + 1);
        else if (i + 1 < args.size() && args.at(i + 1) != Separator)
            value = args.at(++i);
        if (value.isEmpty())
            return tr("option %1 needs a value").arg(name);
        *v.value = value;
        *v.given = true;
        return QString();
    }

    bool *flag = nullptr;
    if (name == QLatin1String("-h") || name == QLatin1String("--help"))
        flag = &o.help;
    else if (name == QLatin1String("-v") || name == QLatin1String("--verbose"))
        flag = &o.verbose;
    else if (name == QLatin1String("--json"))
        flag = &o.json;
    else if (name == QLatin1String("--version"))
        flag = &o.version;
    else if (name == QLatin1String("--assume-routes"))
        flag = &o.assumeRoutes;
    else if (name == QLatin1String("--once"))
        flag = &o.once;
    // The whole word is reported, including any "=value" part.
    if (!flag)
        return tr("unknown option \"%1\"").arg(word);
    // A flag such as "--json=1" is rejected rather than silently set.
    if (eq >= 0)
        return tr("option %1 takes no value").arg(name);
    *flag = true;
    return QString();
}

// Takes the options out of the line and cuts the rest into commands at "--".
QString splitLine(const QStringList &args, Options &o, QList<QStringList> &commands)
{
    const QString misplacedSeparator = tr("\"--\" must stand between two commands");
    QStringList current;
    // Options may stand anywhere on the line, before, between or inside commands, and all of them
    // apply to the whole plan.
    for (int i = 0; i < args.size(); ++i) {
        const QString &word = args.at(i);
        if (word == Separator) {
            // A separator at the start, or two in a row, would leave an empty command.
            if (current.isEmpty())
                return misplacedSeparator;
            commands << current;
            current.clear();
            continue;
        }
        // The text of "send" may itself begin with a dash.
        const bool sendText = current == QStringList{QStringLiteral("send")} && !isKnownOption(word);
        if (looksLikeOption(word) && !sendText) {
            const QString error = takeOption(args, i, o);
            if (!error.isEmpty())
                return error;
            continue;
        }
        current << word;
    }
    // A line that ends in "--" fails. A line with no words at all returns no error and no
    // commands, which parse then handles.
    if (!current.isEmpty())
        commands << current;
    else if (!commands.isEmpty())
        return misplacedSeparator;
    return QString();
}

bool isDecimal(const QString &word)
{
    // Only unsigned ASCII digits pass, so signs, blanks and other digit forms are rejected before
    // conversion.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(word).hasMatch();
}

} // namespace

// Carries one command's word and its arguments. The readers keep calling it after a failure, but
// fail keeps only the first message. That way a handler can push every value without checking each
// one, and the step is dropped once the error shows.
class CtlParser::StepReader
{
public:
    // splitLine only ever adds non-empty word lists, so first() always has a word.
    explicit StepReader(const QStringList &words) : command(words.first()), args(words.mid(1)) {}

    const QString command;
    const QStringList args;
    QString error;

    // The result is false after any earlier failure as well, so a handler can return on it. The
    // default upper bound means no limit.
    bool argumentCount(int low, int high = INT_MAX)
    {
        if (args.size() < low || args.size() > high)
            fail(tr("wrong number of arguments; usage: %1").arg(CtlHelp::usage(command)));
        return ok();
    }

    // A failed value yields 0, so the handler's list of numbers keeps its length. For a range of 1
    // to 16, "0" is out of range and "x" is not a number. "99999999999999999999" passes the digit
    // test but fails conversion, and is reported as out of range.
    int number(int index, int low, int high, const QString &what)
    {
        const QString &word = args.at(index);
        bool converted = false;
        const qlonglong value = isDecimal(word) ? word.toLongLong(&converted) : 0;
        if (!isDecimal(word))
            fail(tr("%1 \"%2\" is not a number").arg(what, word));
        else if (!converted || value < low || value > high)
            fail(tr("%1 %2 is out of range (%3-%4)").arg(what, word).arg(low).arg(high));
        return ok() ? int(value) : 0;
    }

    // An input or output by number (counted from 1, kept as given) or by the operator's name for it,
    // which the step keeps until the names are known.
    int port(CtlStep &step, int index, bool input)
    {
        // A signed word is sent to number(), which rejects it, so "-2" is never looked up as a
        // name.
        static const QRegularExpression signedNumber(QStringLiteral("^[+-]?[0-9]+$"));
        const QString &word = args.at(index);
        if (signedNumber.match(word).hasMatch()) // a number, if out of range; never a name
            return number(index, 1, input ? CtlParser::InputCount : CtlParser::OutputCount, input ? tr("input") : tr("output"));
        // The position is kept for resolve. An input always fills numbers[0]. An output's argument
        // i fills texts[i - 1], because argument 0 is the input. The 0 returned here marks the
        // unresolved slot.
        step.namedPorts << CtlStep::NamedPort{input, input ? 0 : index - 1, word};
        return 0;
    }

    QString address(int index, const QString &what)
    {
        const QString &word = args.at(index);
        // The word is returned even when it fails. The stored error then stops the run, so the bad
        // text is never used.
        if (!DottedAddress::isValid(word))
            fail(tr("%1 \"%2\" is not an address (four numbers 0-255 separated by dots)").arg(what, word));
        return word;
    }

    // A command of one kind that takes no arguments.
    void takesNothing(CtlStep &step, CtlStep::Kind kind)
    {
        step.kind = kind;
        argumentCount(0, 0);
    }

    void fail(const QString &message)
    {
        // Only the first message is kept, prefixed with the command, for example "wall: rows \"x\"
        // is not a number".
        if (ok())
            error = QStringLiteral("%1: %2").arg(command, message);
    }
    bool ok() const { return error.isEmpty(); }
};

void CtlParser::readRoute(StepReader &r, CtlStep &step)
{
    step.kind = CtlStep::Route;
    // Both commands build the same kind of step.
    step.name = QStringLiteral("route"); // "route-all" is a route naming every output
    const bool all = r.command == QLatin1String("route-all");
    // route-all takes exactly one argument, the input. route takes an input and at least one
    // output.
    if (!r.argumentCount(all ? 1 : 2, all ? 1 : INT_MAX))
        return;
    // The input is stored counted from 0. For "route 2 1 5" this gives numbers {1} and texts
    // {"1","5"}. A named input gives 0 - 1 = -1 until resolve replaces it.
    step.numbers << r.port(step, 0, true) - 1;
    for (int i = 1; i < r.args.size(); ++i) {
        const int output = r.port(step, i, false);
        // Outputs stay counted from 1, as text. A named output leaves an empty text here for
        // resolve to fill.
        step.texts << (output ? QString::number(output) : QString());
    }
    // Adds every output 1..OutputCount as text, after the input.
    for (int output = 1; all && output <= CtlParser::OutputCount; ++output)
        step.texts << QString::number(output);
}

// The HDMI signal a match of "hdmiN" names, or 0 when N is none of the wall's (or has a leading zero).
static int hdmiNumber(const QRegularExpressionMatch &m)
{
    // A leading zero rules out "hdmi0" and "hdmi02". Only 1..WallHdmiCount passes, and a number
    // too large for int fails toInt.
    if (!m.hasMatch() || m.captured(1).startsWith(QLatin1Char('0')))
        return 0;
    bool ok = false;
    const int number = m.captured(1).toInt(&ok);
    return ok && number <= DeviceFacts::WallHdmiCount ? number : 0;
}

void CtlParser::readInput(StepReader &r, CtlStep &step)
{
    if (!r.argumentCount(1, 1))
        return;
    static const QRegularExpression hdmi(QStringLiteral("^hdmi([0-9]+)$"));
    // Matching is done on the lowercased word, so "HDMI2" and "DP" are accepted. The error still
    // shows the word as typed.
    const QString signal = r.args.first().toLower();
    const QRegularExpressionMatch m = hdmi.match(signal);
    if (signal == QLatin1String("dp")) {
        step.kind = CtlStep::InputDp;
    } else if (const int number = hdmiNumber(m)) {
        step.kind = CtlStep::InputHdmi;
        step.numbers << number;
    } else {
        r.fail(tr("unknown signal \"%1\" (%2 or dp)").arg(r.args.first(), CtlFacts::hdmiSignals(QStringLiteral(", "))));
    }
}

void CtlParser::readWall(StepReader &r, CtlStep &step)
{
    step.kind = CtlStep::Wall;
    if (!r.argumentCount(4, 4))
        return;
    // All four values are pushed even after a failure, each as 0, and the error discards the step.
    // Rows and columns run from 1, gaps from 0.
    step.numbers << r.number(0, 1, CtlParser::WallSideMax, tr("rows"))
                 << r.number(1, 1, CtlParser::WallSideMax, tr("columns"))
                 << r.number(2, 0, CtlParser::GapMax, tr("row gap"))
                 << r.number(3, 0, CtlParser::GapMax, tr("column gap"));
}

void CtlParser::readAddress(StepReader &r, CtlStep &step)
{
    step.kind = CtlStep::Address;
    if (!r.argumentCount(1, 1))
        return;
    const QString word = r.args.first().toLower();
    // The word is lowercased first, so "Open" also works. The step stores 1 for open and 0 for
    // close.
    if (word == QLatin1String("open") || word == QLatin1String("close"))
        step.numbers << (word == QLatin1String("open") ? 1 : 0);
    else
        r.fail(tr("\"%1\" is neither open nor close").arg(r.args.first()));
}

void CtlParser::readTurn(StepReader &r, CtlStep &step)
{
    // turn gives Turn. Any other command routed to this handler gives NoTurn.
    step.kind = r.command == QLatin1String("turn") ? CtlStep::Turn : CtlStep::NoTurn;
    if (!r.argumentCount(2, 2))
        return;
    step.numbers << r.number(0, 1, CtlParser::AddressCount, tr("physical address"))
                 << r.number(1, 1, CtlParser::AddressCount, tr("software address"));
}

void CtlParser::readAudio(StepReader &r, CtlStep &step)
{
    step.kind = CtlStep::Audio;
    if (r.argumentCount(1, 1))
        step.numbers << r.number(0, 1, CtlParser::AudioCount, tr("audio"));
}

void CtlParser::readResolution(StepReader &r, CtlStep &step)
{
    step.kind = CtlStep::Resolution;
    if (!r.argumentCount(1, 1))
        return;
    const QStringList &names = CtlParser::resolutions();
    // A resolution is looked up by short name in lowercase, or else taken as an index into the
    // same list, 0 to size - 1.
    const int named = names.indexOf(r.args.first().toLower());
    if (named >= 0)
        step.numbers << named;
    else if (isDecimal(r.args.first()))
        step.numbers << r.number(0, 0, names.size() - 1, tr("resolution index"));
    else
        r.fail(tr("unknown resolution \"%1\" (%2, or an index 0-%3)")
                   .arg(r.args.first(), names.join(QLatin1String(", ")))
                   .arg(names.size() - 1));
}

void CtlParser::readNetCard(StepReader &r, CtlStep &step)
{
    // The range 1 to 4 is the widest any action allows. Each action then narrows it: get and reset
    // take nothing more, and set takes exactly three addresses.
    if (!r.argumentCount(1, 4))
        return;
    const QString action = r.args.first();
    // The step's name becomes "netcard get" and so on, for messages.
    step.name += QLatin1Char(' ') + action;
    if (action == QLatin1String("get") || action == QLatin1String("reset")) {
        step.kind = action == QLatin1String("get") ? CtlStep::NetCardGet : CtlStep::NetCardReset;
        r.argumentCount(1, 1);
    } else if (action == QLatin1String("set")) {
        step.kind = CtlStep::NetCardSet;
        if (r.argumentCount(4, 4))
            step.texts << r.address(1, tr("IP")) << r.address(2, tr("mask")) << r.address(3, tr("gateway"));
    } else {
        r.fail(tr("unknown action \"%1\" (get, set or reset)").arg(action));
    }
}

void CtlParser::readSend(StepReader &r, CtlStep &step)
{
    step.kind = CtlStep::Send;
    if (!r.argumentCount(1, 1))
        return;
    // The empty text is still stored, but the error drops the step.
    if (r.args.first().isEmpty())
        r.fail(tr("the text is empty"));
    step.texts << r.args.first();
}

// Stricter than the console, which skips what it cannot read: a part that is not one byte in
// hexadecimal stops the run, so a typing error never sends a shortened frame.
void CtlParser::readSendHex(StepReader &r, CtlStep &step)
{
    step.kind = CtlStep::SendHex;
    if (!r.argumentCount(1))
        return;
    static const QRegularExpression byte(QStringLiteral("^[0-9A-Fa-f]{1,2}$"));
    // Joining the arguments means "01 02" given as one word and "01" "02" given as two give the
    // same bytes.
    const QString text = r.args.join(QLatin1Char(' '));
    const QStringList parts = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        r.fail(tr("no bytes given"));
    for (const QString &part : parts) {
        // Each part must be one or two hex digits. "123" and "0x1" fail.
        if (!byte.match(part).hasMatch())
            r.fail(tr("\"%1\" is not a byte in hexadecimal (00-FF)").arg(part));
    }
    // The bytes are converted even after a failure, but the error keeps them from being sent.
    step.bytes = HexText::hexStringToBytes(text);
}

void CtlParser::readPreset(StepReader &r, CtlStep &step)
{
    if (!r.argumentCount(1, 2))
        return;
    const QString action = r.args.first();
    struct Action { const char *name; CtlStep::Kind kind; };
    const Action actions[] = {{"list", CtlStep::PresetList},
                              {"save", CtlStep::PresetSave},
                              {"recall", CtlStep::PresetRecall},
                              {"delete", CtlStep::PresetDelete}};
    for (const Action &a : actions) {
        if (action != QLatin1String(a.name))
            continue;
        step.kind = a.kind;
        step.name += QLatin1Char(' ') + action;
        // list takes nothing after the action. save, recall and delete each need exactly one name
        // that PresetStore accepts.
        if (a.kind == CtlStep::PresetList) {
            r.argumentCount(1, 1);
            return;
        }
        if (!r.argumentCount(2, 2))
            return;
        if (!PresetStore::isValidName(r.args.at(1)))
            r.fail(tr("\"%1\" is not a preset name (1 to %2 characters, no blank at either end)")
                       .arg(r.args.at(1))
                       .arg(Preset::NameMaxLength));
        step.texts << r.args.at(1);
        return;
    }
    // An unknown action leaves the step's name unchanged.
    r.fail(tr("unknown action \"%1\" (list, save, recall or delete)").arg(action));
}

void CtlParser::readClients(StepReader &r, CtlStep &step)
{
    if (!r.argumentCount(1, 2))
        return;
    const QString action = r.args.first();
    step.name += QLatin1Char(' ') + action;
    if (action == QLatin1String("list")) {
        step.kind = CtlStep::ClientsList;
        r.argumentCount(1, 1);
    } else if (action == QLatin1String("revoke")) {
        step.kind = CtlStep::ClientsRevoke;
        // The client to revoke is kept as given, without any check here.
        if (r.argumentCount(2, 2))
            step.texts << r.args.at(1);
    } else {
        r.fail(tr("unknown action \"%1\" (list or revoke)").arg(action));
    }
}

void CtlParser::readOneByOne(StepReader &r, CtlStep &step)
{
    r.takesNothing(step, CtlStep::OneByOne);
}

void CtlParser::readStatus(StepReader &r, CtlStep &step)
{
    r.takesNothing(step, CtlStep::Status);
}

void CtlParser::readWatch(StepReader &r, CtlStep &step)
{
    r.takesNothing(step, CtlStep::Watch);
}

void CtlParser::readLog(StepReader &r, CtlStep &step)
{
    r.takesNothing(step, CtlStep::Log);
}

void CtlParser::readNames(StepReader &r, CtlStep &step)
{
    step.kind = CtlStep::Names;
    if (!r.argumentCount(1, 1))
        return;
    const QString which = r.args.first();
    // The step stores 1 for inputs and 0 for outputs. Matching is case-sensitive, unlike address.
    if (which == QLatin1String("inputs") || which == QLatin1String("outputs"))
        step.numbers << (which == QLatin1String("inputs") ? 1 : 0);
    else
        r.fail(tr("\"%1\" is neither inputs nor outputs").arg(which));
}

namespace {

QString readStep(const QStringList &words, CtlStep &step)
{
    CtlParser::StepReader r(words);
    const CtlCommand *command = CtlCommands::find(r.command);
    // A table entry without a read handler counts as unknown here.
    if (!command || !command->read)
        return tr("unknown command \"%1\"").arg(r.command) + generalHint();
    step.command = command;
    step.name = r.command;
    step.words = words;
    command->read(r, step);
    // Any error from the handler is followed by that command's hint.
    return r.ok() ? QString() : r.error + commandHint(r.command);
}

// The service's control port, HOST[:PORT] as a device's address is given.
QString readServer(const Options &o, CtlPlan &plan)
{
    LinkEndpoint endpoint;
    QString error;
    // When no port is given, the service's default control port applies.
    if (!LinkOptions::readHostPort(QStringLiteral("--server"), o.server, ServiceOptions::DefaultControlPort, endpoint, error))
        return error;
    plan.link = CtlPlan::ServerLink;
    plan.host = endpoint.address;
    plan.tcpPort = QString::number(endpoint.number);
    return QString();
}

// The link and the matrix ID, by the rules every program shares.
QString readLink(const Options &o, CtlPlan &plan)
{
    if (o.serverGiven) {
        // The service holds the device, so a direct link option would be contradictory.
        if (o.serialGiven || o.tcpGiven || o.baudGiven)
            return tr("--server goes through a service, which holds the device: give no --serial, --tcp or --baud");
        plan.tokenFile = o.tokenFile;
        return readServer(o, plan);
    }
    if (o.tokenFileGiven)
        return tr("--token-file goes with --server (a service on this machine needs no token)");
    LinkOptions link;
    // Only options that were given are handed on, so LinkOptions applies its own defaults and
    // rules to the rest.
    const auto take = [](bool given, const QString &value, LinkOptions::Option &option) {
        if (given)
            option.set(value);
    };
    take(o.serialGiven, o.serial, link.serial);
    take(o.baudGiven, o.baud, link.baud);
    take(o.tcpGiven, o.tcp, link.tcp);
    if (!link.readLink())
        return link.error();
    const bool serial = link.kind == LinkKind::Serial;
    plan.link = serial ? CtlPlan::SerialLink : CtlPlan::TcpLink;
    (serial ? plan.serialPort : plan.host) = link.endpoint.address;
    (serial ? plan.baud : plan.tcpPort) = QString::number(link.endpoint.number);
    return QString();
}

QString readId(const Options &o, CtlPlan &plan)
{
    LinkOptions link;
    if (o.idGiven)
        link.id.set(o.id);
    // readId runs on every line, including offline ones, so an ID given there is still checked.
    if (!link.readId())
        return link.error();
    plan.idGiven = link.idGiven;
    plan.id = link.matrixId;
    return QString();
}

// Over TCP the card gives up the link when it takes new settings, so nothing may follow them.
QString checkOrder(const CtlPlan &plan)
{
    if (plan.link != CtlPlan::TcpLink)
        return QString();
    // A netcard set or reset anywhere but last fails. Over TCP, "netcard reset -- status" fails,
    // while "status -- netcard reset" passes.
    for (int i = 0; i + 1 < plan.steps.size(); ++i) {
        const CtlStep::Kind kind = plan.steps.at(i).kind;
        if (kind == CtlStep::NetCardSet || kind == CtlStep::NetCardReset)
            return tr("netcard %1: must be the last command on a TCP link, which ends when the card "
                      "takes its new settings")
                .arg(kind == CtlStep::NetCardSet ? QStringLiteral("set") : QStringLiteral("reset"));
    }
    return QString();
}

// Presets are listed and deleted, and names listed, without a device, so such a line needs no link.
bool isOffline(const QList<QStringList> &commands)
{
    // A line is offline only when every command is: "names" in any form, or "preset list" or
    // "preset delete". "preset save" still needs the device.
    return std::all_of(commands.cbegin(), commands.cend(), [](const QStringList &words) {
        if (words.at(0) == QLatin1String("names"))
            return true;
        return words.size() > 1 && words.at(0) == QLatin1String("preset")
               && (words.at(1) == QLatin1String("list") || words.at(1) == QLatin1String("delete"));
    });
}

// --once changes how watch ends, and nothing else.
QString checkOnce(const Options &o, const CtlPlan &plan)
{
    const bool watches = std::any_of(plan.steps.cbegin(), plan.steps.cend(),
                                     [](const CtlStep &step) { return step.kind == CtlStep::Watch; });
    return o.once && !watches ? tr("--once is for watch, which this line does not run") : QString();
}

// --since picks the records "log" prints, and is a time the service can read.
QString takeSince(const Options &o, CtlPlan &plan)
{
    if (!o.sinceGiven)
        return QString();
    // The time is checked with Qt's ISO date parsing, milliseconds allowed. Its text is passed on
    // unchanged.
    if (!QDateTime::fromString(o.since, Qt::ISODateWithMs).isValid())
        return tr("--since: \"%1\" is not an ISO 8601 time (2026-12-13T09:30, 2026-12-13T09:30:00+01:00)").arg(o.since);
    bool logs = false;
    // Every log step gets the same time as an extra text.
    for (CtlStep &step : plan.steps) {
        if (step.kind == CtlStep::Log) {
            step.texts << o.since;
            logs = true;
        }
    }
    return logs ? QString() : tr("--since is for log, which this line does not run");
}

CtlParser::Result failure(const QString &message)
{
    CtlParser::Result r;
    r.outcome = CtlParser::Result::Error;
    r.text = message;
    return r;
}

CtlParser::Result helpFor(const QList<QStringList> &commands)
{
    if (commands.isEmpty()) {
        CtlParser::Result r;
        r.outcome = CtlParser::Result::Help;
        r.text = CtlHelp::general();
        return r;
    }
    // Help covers only the first command. Later commands are ignored.
    const QString command = commands.first().first();
    if (!CtlHelp::knows(command))
        return failure(tr("unknown command \"%1\"").arg(command) + generalHint());
    CtlParser::Result r;
    r.outcome = CtlParser::Result::Help;
    r.text = CtlHelp::forCommand(command);
    return r;
}

CtlParser::Result answer(const QString &text)
{
    CtlParser::Result r;
    // Version text also comes back as Help, so both are printed and nothing runs.
    r.outcome = CtlParser::Result::Help;
    r.text = text;
    return r;
}

// "ports" reads the system, not the device: it takes no link and stands alone.
CtlParser::Result portsPlan(const QList<QStringList> &commands, const Options &o)
{
    // "ports" must be alone on the line and take no arguments. Link options and --id are rejected,
    // and only --json is carried into the plan.
    if (commands.size() > 1 || commands.first().size() > 1)
        return failure(tr("ports: takes no arguments and no other command") + commandHint(QStringLiteral("ports")));
    if (o.serialGiven || o.tcpGiven || o.baudGiven || o.idGiven)
        return failure(tr("ports: needs no link or matrix ID") + commandHint(QStringLiteral("ports")));
    CtlParser::Result r;
    r.outcome = CtlParser::Result::Run;
    r.plan.json = o.json;
    CtlStep step;
    step.kind = CtlStep::Ports;
    step.command = CtlCommands::find(QStringLiteral("ports"));
    step.name = QString::fromLatin1(step.command->name);
    r.plan.steps << step;
    return r;
}

} // namespace

const QStringList &CtlParser::resolutions()
{
    return OutputResolution::shortNames();
}

CtlParser::Result CtlParser::parse(const QStringList &arguments)
{
    Options o;
    QList<QStringList> commands;
    QString error = splitLine(arguments, o, commands);
    if (!error.isEmpty())
        return failure(error + generalHint());
    // Help wins over --version, and both are answered before any command or link check.
    if (o.help)
        return helpFor(commands);
    if (o.version)
        return answer(QStringLiteral("matrixctl %1\n").arg(QLatin1String(BuildInfo::Version)));
    if (commands.isEmpty())
        return failure(tr("no command given") + generalHint());
    if (commands.first().first() == QLatin1String("ports"))
        return portsPlan(commands, o);

    Result r;
    // Even an offline line reads the link when a link option is given, so a bad link option is
    // never silently ignored.
    if (!isOffline(commands) || o.serialGiven || o.tcpGiven || o.baudGiven || o.serverGiven)
        error = readLink(o, r.plan);
    if (error.isEmpty())
        error = readId(o, r.plan);
    if (!error.isEmpty())
        return failure(error + generalHint());
    r.plan.json = o.json;
    r.plan.verbose = o.verbose;
    r.plan.assumeRoutes = o.assumeRoutes;
    r.plan.once = o.once;
    // Steps keep the order of the line, and the first bad command ends parsing. Named ports stay
    // unresolved in the plan until CtlPortNames::resolve turns them into numbers.
    for (const QStringList &words : commands) {
        CtlStep step;
        error = readStep(words, step);
        if (!error.isEmpty())
            return failure(error);
        r.plan.steps << step;
    }
    error = checkOrder(r.plan);
    if (!error.isEmpty())
        return failure(error + commandHint(QStringLiteral("netcard")));
    error = checkOnce(o, r.plan);
    if (!error.isEmpty())
        return failure(error + commandHint(QStringLiteral("watch")));
    error = takeSince(o, r.plan);
    if (!error.isEmpty())
        return failure(error + commandHint(QStringLiteral("log")));
    r.outcome = Result::Run;
    return r;
}
