#include "MatrixdOptions.h"

#include "BuildInfo.h"
#include "settings/DeviceFacts.h"
#include "protocol/LinkOptions.h"
#include "service/ControlServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

constexpr int MaxPollSeconds = 24 * 3600;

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
    const auto tokenOption = option("token-file", QStringLiteral("File of the token web clients off the loopback address need "
                                                                "(default: web-token in the working folder, made on first start, mode 0600)."), "PATH");
    const auto showTokenOption = option("show-token", QStringLiteral("Prints the web clients' token (making it when missing) and stops."));
    const auto pairOption = option("pair", QStringLiteral("Asks the running service for a pairing code, prints it with the web "
                                                          "page's address as a QR code, and stops. Name the device when "
                                                          "more than one service runs."));
    const auto poll = option("poll-seconds", QStringLiteral("Read the routes and the wall back every N seconds while idle; 0 never (default 10)."), "N");
    const auto id = option("id", QStringLiteral("Matrix ID (default: UserData.ini in the working folder)."), "N");
    const auto version = option("version", QStringLiteral("Prints the version."));
    const auto help = option("help", QStringLiteral("Prints this help."));
    parser.addOptions({serial, baud, tcp, folder, listen, videohub, control, web, tokenOption, showTokenOption, pairOption, poll, id, version, help});
    if (!parser.parse(arguments)) {
        text = parser.errorText();
        return Outcome::Error;
    }
    if (parser.isSet(help)) {
        text = parser.helpText();
        return Outcome::Help;
    }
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
    showToken = parser.isSet(showTokenOption);
    if (showToken)
        return Outcome::Run; // needs no device
    pair = parser.isSet(pairOption);
    if (pair && !parser.isSet(serial) && !parser.isSet(tcp))
        return Outcome::Run; // the one service that runs
    LinkOptions link;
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
    if (link.idGiven)
        matrixId = link.matrixId;
    if (pair) {
        pairSocket = ControlServer::localNameFor(deviceName());
        return Outcome::Run;
    }
    if (parser.isSet(listen) && !service.listenAddress.setAddress(parser.value(listen))) {
        text = QStringLiteral("--listen: \"%1\" is not an IP address").arg(parser.value(listen));
        return Outcome::Error;
    }
    // Port 0 takes any free port (the log names it).
    if ((parser.isSet(videohub) && !readPort(parser.value(videohub), "--videohub-port", service.videohubPort, 0))
        || (parser.isSet(control) && !readPort(parser.value(control), "--control-port", service.controlPort, 0))
        || (parser.isSet(web) && !readPort(parser.value(web), "--http-port", service.httpPort, 0)))
        return Outcome::Error;
    bool ok = true;
    if (parser.isSet(poll)) {
        service.pollSeconds = parser.value(poll).toInt(&ok);
        if (!ok || service.pollSeconds < 0 || service.pollSeconds > MaxPollSeconds) {
            text = QStringLiteral("--poll-seconds: a whole number from 0 to %1").arg(MaxPollSeconds);
            return Outcome::Error;
        }
    }
    return Outcome::Run;
}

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
