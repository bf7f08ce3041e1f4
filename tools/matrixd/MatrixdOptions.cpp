/*
 * Reads matrixd's command line into MatrixdOptions' public fields, stopping at the first problem
 * and keeping its text for message(). parse takes the exits in a fixed order. First come help and
 * version. Next come the token and client-list actions, which need no device. Then comes --pair
 * without a device, then the device link through LinkOptions. Last come the listeners, the
 * Videohub allow list, polling and the audit limits. The private readers each check one value and
 * set text when it is wrong. Fields of steps never reached keep their defaults.
 */
#include "MatrixdOptions.h"

#include "BuildInfo.h"
#include "service/AllowList.h"
#include "service/ClientRegistry.h"
#include "settings/DeviceFacts.h"
#include "protocol/LinkOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// The longest poll interval is one day in seconds. The two bounds below are the upper limits
// readCount enforces for --audit-days and --audit-max-mb.
constexpr int MaxPollSeconds = 24 * 3600;
constexpr int MaxAuditDays = 3660;
// In MiB. Times 1024 × 1024 this gives 2^40 bytes, which is why maxBytes is computed in qint64.
constexpr int MaxAuditMb = 1024 * 1024;

// Without a value name the option is a flag; with one, the parser requires a value after it.
QCommandLineOption option(const char *name, const QString &help, const char *value = nullptr)
{
    if (!value)
        return QCommandLineOption(QLatin1String(name), help);
    return QCommandLineOption(QLatin1String(name), help, QLatin1String(value));
}

} // namespace

MatrixdOptions::Outcome MatrixdOptions::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "matrixd", "Holds the matrix switcher's link and shares it: Videohub clients (Companion, Stream Deck, "
                   "show control), matrixctl --server and the JSON control protocol."));
    const auto serial = option("serial", QStringLiteral("The device's serial port."), "PORT");
    const auto baud = option("baud", QStringLiteral("Baud rate of the serial port (%1; default %2).")
                                         .arg(LinkOptions::baudRates(QStringLiteral(" or ")), QLatin1String(DeviceFacts::DefaultBaud)),
                             "N");
    const auto tcp = option("tcp", QStringLiteral("The device's network card, HOST[:PORT] (port %1 by default).")
                                       .arg(QLatin1String(DeviceFacts::DefaultNetPort)),
                            "HOST[:PORT]");
    const auto folder = option("workdir", QStringLiteral("Folder of the aliases, presets and cards (default: the current one)."), "DIR");
    const auto listen = option("listen", QStringLiteral("Address the listeners bind to (default 127.0.0.1)."), "ADDR");
    const auto videohub = option("videohub-port", QStringLiteral("Videohub protocol port (default 9990)."), "N");
    const auto control = option("control-port", QStringLiteral("The service's JSON control port (default 9991)."), "N");
    const auto web = option("http-port", QStringLiteral("The web remote, its HTTP API and WebSocket (default 8080)."), "N");
    const auto allow = option("allow", QStringLiteral("Networks whose Videohub clients may change the matrix, CIDR[,CIDR...] "
                                                      "(default %1: this machine only); others see every output locked.")
                                           .arg(QLatin1String(AllowList::LoopbackOnly)),
                              "CIDR");
    const auto tokenOption = option("token-file", QStringLiteral("File of the service's own token, an engineer's, for clients off the "
                                                                "loopback address (default: web-token in the working folder, made on "
                                                                "first start, mode 0600)."), "PATH");
    const auto showTokenOption = option("show-token", QStringLiteral("Prints the service's own token (making it when missing) and stops."));
    const auto addClient = option("add-client", QStringLiteral("Makes a client of the list (clients.json in the working folder) with a "
                                                               "new token, prints the token (last on its line) and stops; needs --role."),
                                  "NAME");
    const auto roleOption = option("role", QStringLiteral("The new client's role: operator or engineer."), "ROLE");
    const auto listClients = option("list-clients", QStringLiteral("Prints the clients of the list (name, role, when made) and stops."));
    const auto revoke = option("revoke", QStringLiteral("Removes a client from the list and stops; a running service closes its sessions."),
                               "NAME");
    const auto pairOption = option("pair", QStringLiteral("Asks the running service for a pairing code, prints it with the web "
                                                          "page's address as a QR code, and stops. Name the device when "
                                                          "more than one service runs."));
    const auto poll = option("poll-seconds", QStringLiteral("Read the routes and the wall back every N seconds while idle; 0 never (default 10)."), "N");
    const auto auditDays = option("audit-days", QStringLiteral("Days the audit log (logs/audit-DATE.jsonl) keeps, today's included (default %1).")
                                                    .arg(AuditLog::DefaultDays),
                                  "N");
    const auto auditMb = option("audit-max-mb", QStringLiteral("Most MiB the audit log takes; its oldest days go first, today's never (default %1).")
                                                    .arg(AuditLog::DefaultMaxMb),
                                "N");
    const auto id = option("id", QStringLiteral("Matrix ID (default: UserData.ini in the working folder)."), "N");
    const auto version = option("version", QStringLiteral("Prints the version."));
    const auto help = option("help", QStringLiteral("Prints this help."));
    parser.addOptions({serial, baud, tcp, folder, listen, videohub, control, web, allow, tokenOption, showTokenOption, pairOption, addClient, roleOption,
                       listClients, revoke, poll, auditDays, auditMb, id, version, help});
    // Unknown options and options missing their value fail here, before any check below.
    if (!parser.parse(arguments)) {
        text = parser.errorText();
        return Outcome::Error;
    }
    if (parser.isSet(help)) {
        text = parser.helpText();
        return Outcome::Help;
    }
    // Version shares Outcome::Help with --help: both print text and leave with status 0.
    if (parser.isSet(version)) {
        text = QStringLiteral("matrixd %1\n").arg(QLatin1String(BuildInfo::Version));
        return Outcome::Help;
    }
    if (!parser.positionalArguments().isEmpty()) {
        text = QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first());
        return Outcome::Error;
    }
    tokenFile = parser.value(tokenOption);
    workdir = parser.value(folder);
    // Set before readClientAction, which counts showToken among the mutually exclusive actions.
    showToken = parser.isSet(showTokenOption);
    if (!readClientAction(parser, addClient, roleOption, listClients, revoke))
        return Outcome::Error;
    // These leave before the link is read, so any --serial, --tcp or --baud given alongside is not
    // checked, and linkKind and endpoint keep their defaults.
    if (showToken || clientAction != ClientAction::None)
        return Outcome::Run; // needs no device
    pair = parser.isSet(pairOption);
    // Without a device, pairNamesDevice stays false, so main asks whichever single service runs.
    if (pair && !parser.isSet(serial) && !parser.isSet(tcp))
        return Outcome::Run; // the one service that runs
    LinkOptions link;
    // Only options actually given are set, so LinkOptions can tell which ones are absent when
    // read() checks them together.
    const auto take = [&parser](const QCommandLineOption &given, LinkOptions::Option &option) {
        if (parser.isSet(given))
            option.set(parser.value(given));
    };
    take(serial, link.serial);
    take(baud, link.baud);
    take(tcp, link.tcp);
    take(id, link.id);
    if (!link.read()) {
        text = link.error();
        return Outcome::Error;
    }
    linkKind = link.kind;
    endpoint = link.endpoint;
    // matrixId stays -1 without --id, so main falls back to the working folder's settings.
    if (link.idGiven)
        matrixId = link.matrixId;
    // With a device named, --pair leaves before the listener, poll and audit options, which it
    // does not use.
    if (pair) {
        pairNamesDevice = true;
        return Outcome::Run;
    }
    // setAddress accepts only a literal IPv4 or IPv6 address, so a host name is rejected here.
    if (parser.isSet(listen) && !service.listenAddress.setAddress(parser.value(listen))) {
        text = QStringLiteral("--listen: \"%1\" is not an IP address").arg(parser.value(listen));
        return Outcome::Error;
    }
    // Port 0 takes any free port (the log names it).
    if ((parser.isSet(videohub) && !readPort(parser.value(videohub), "--videohub-port", service.videohubPort, 0))
        || (parser.isSet(control) && !readPort(parser.value(control), "--control-port", service.controlPort, 0))
        || (parser.isSet(web) && !readPort(parser.value(web), "--http-port", service.httpPort, 0)))
        return Outcome::Error;
    if (parser.isSet(allow) && !service.videohubAllow.parse(parser.value(allow))) {
        text = QStringLiteral("--allow: %1").arg(service.videohubAllow.error());
        return Outcome::Error;
    }
    bool ok = true;
    if (parser.isSet(poll)) {
        // toInt fails on text such as "10s". 0 is allowed and turns polling off.
        service.pollSeconds = parser.value(poll).toInt(&ok);
        if (!ok || service.pollSeconds < 0 || service.pollSeconds > MaxPollSeconds) {
            text = QStringLiteral("--poll-seconds: a whole number from 0 to %1").arg(MaxPollSeconds);
            return Outcome::Error;
        }
    }
    // Starts at the default so that maxBytes is derived the same way whether or not --audit-max-mb
    // was given. audit.days keeps its own default when --audit-days is absent.
    int megabytes = AuditLog::DefaultMaxMb;
    if ((parser.isSet(auditDays) && !readCount(parser.value(auditDays), "--audit-days", MaxAuditDays, audit.days))
        || (parser.isSet(auditMb) && !readCount(parser.value(auditMb), "--audit-max-mb", MaxAuditMb, megabytes)))
        return Outcome::Error;
    // Widened before multiplying, since the product can exceed int. For example, 100 MiB gives
    // 104857600 bytes and MaxAuditMb gives 2^40.
    audit.maxBytes = qint64(megabytes) * 1024 * 1024;
    return Outcome::Run;
}

// At most one of the actions on the client list (and not with --show-token); --role goes with --add-client.
bool MatrixdOptions::readClientAction(const QCommandLineParser &parser, const QCommandLineOption &add, const QCommandLineOption &role,
                                      const QCommandLineOption &list, const QCommandLineOption &revoke)
{
    // Booleans summed as ints: --list-clients with --show-token gives 2 and fails.
    const int actions = int(parser.isSet(add)) + int(parser.isSet(list)) + int(parser.isSet(revoke)) + int(showToken);
    if (actions > 1) {
        text = QStringLiteral("--add-client, --list-clients, --revoke and --show-token go one at a time");
        return false;
    }
    // Catches both --role without --add-client and --add-client without --role.
    if (parser.isSet(role) != parser.isSet(add)) {
        text = QStringLiteral("--add-client NAME needs --role %1, and --role goes with it").arg(AccessRole::names().join(QLatin1Char('|')));
        return false;
    }
    // Only reached with --add-client set; otherwise clientRole keeps Operator.
    if (parser.isSet(role) && !AccessRole::parse(parser.value(role), clientRole)) {
        text = QStringLiteral("--role: \"%1\" is not %2").arg(parser.value(role), AccessRole::names().join(QStringLiteral(" or ")));
        return false;
    }
    // The count above keeps add and revoke apart, so at most one names a client. With neither set,
    // named is revoke, it is unset, and the name check is skipped.
    const QCommandLineOption &named = parser.isSet(add) ? add : revoke;
    if (parser.isSet(named)) {
        clientName = parser.value(named);
        if (!ClientRegistry::isValidName(clientName)) {
            text = QStringLiteral("--%1: a client's name is 1 to %2 printable characters, no blank at either end")
                       .arg(named.names().first())
                       .arg(ClientRegistry::NameMaxLength);
            return false;
        }
    }
    // Exactly one action is chosen, or None when only --show-token or nothing was given.
    clientAction = parser.isSet(add) ? ClientAction::Add
                   : parser.isSet(list) ? ClientAction::List
                   : parser.isSet(revoke) ? ClientAction::Revoke
                                          : ClientAction::None;
    return true;
}

// Zero is refused, since the lower bound is 1. toInt also fails on blank text, on non-digits and
// on numbers beyond int.
bool MatrixdOptions::readCount(const QString &value, const char *option, int highest, int &count)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok || n < 1 || n > highest) {
        text = QStringLiteral("%1: a whole number from 1 to %2").arg(QLatin1String(option)).arg(highest);
        return false;
    }
    count = n;
    return true;
}

// Values above 65535 are refused before the cast, so the quint16 never wraps; 70000 would
// otherwise become 4464.
bool MatrixdOptions::readPort(const QString &value, const char *option, quint16 &port, int lowest)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok || n < lowest || n > 65535) {
        text = QStringLiteral("%1: a port from %2 to 65535").arg(QLatin1String(option)).arg(lowest);
        return false;
    }
    port = quint16(n);
    return true;
}
