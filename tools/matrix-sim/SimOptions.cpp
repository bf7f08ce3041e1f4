/*
 * Turns the command line into the listening address, port, serial path and faults, or into a help
 * text or an error. parse() registers every option and then checks, in order, parser errors, help,
 * version, stray arguments and each value. The first failure writes its reason into text and
 * returns Error, and help and version both return Help with the text to print. Fields whose option
 * is absent keep their defaults.
 */
#include "SimOptions.h"

#include "BuildInfo.h"
#include "NetCard.h"
#include "SimLink.h"

#include <QCommandLineParser>

namespace {

// parse() fills in the placeholders in order: %1 with the text idle gap, then %2 and %3 with the
// network card's default address and port.
const char Description[] =
    "A simulated matrix switcher: the device end of the panel's serial and TCP links, for tests,\n"
    "demonstrations and training when no device is at hand.\n"
    "\n"
    "It reads the panel's binary frames (C5 3A ...) and its text commands, keeps the state they set\n"
    "(route table of 16 outputs, video wall model and gaps, turn mask, address display, input\n"
    "signal, audio, output resolution, last selected group) and answers the status queries 81, 82\n"
    "and 83 and the network card query \"HWC\". It prints where it listens, then one line for every\n"
    "command it understood and one for everything it rejected (unknown commands, wrong checksums,\n"
    "garbage). A text command has no end mark: it ends where a frame starts or after %1 ms of\n"
    "silence.\n"
    "\n"
    "TCP: one client at a time; a new client replaces the current one.\n"
    "\n"
    "Network card: it starts with the address and port the simulator listens on. \"HWS\" with a\n"
    "loopback address (127.x.y.z) moves the TCP listener there, on the same port, and drops the\n"
    "current client, as a real card does when it takes a new address. Any other address from \"HWS\",\n"
    "and the defaults that \"HWR\" restores (%2, port %3), are only stored and reported:\n"
    "the simulator never listens on or connects to an address that is not a loopback address.\n"
    "\n"
    "Serial: with --pty, PATH becomes a symbolic link to the serial end of a pseudo-terminal in raw\n"
    "mode; open PATH as the serial port (any baud rate). The link is removed when the simulator ends\n"
    "(Ctrl+C, SIGTERM or SIGHUP).";

// Keeps the option objects together so that parse() can register them and later query each one
// through the same object.
struct Flags
{
    QCommandLineOption listen{QStringLiteral("listen"),
                              QStringLiteral("Listen for TCP on ADDR, a loopback address (default 127.0.0.1)."),
                              QStringLiteral("ADDR"), QStringLiteral("127.0.0.1")};
    QCommandLineOption port{QStringLiteral("port"),
                            QStringLiteral("Listen on TCP port N (default %1; 0 takes any free port, and the "
                                           "port taken is printed).")
                                .arg(NetCard::DefaultPort),
                            QStringLiteral("N"), QString::number(NetCard::DefaultPort)};
    // Takes a value but has no default; parse() reads it only when the option is set.
    QCommandLineOption pty{QStringLiteral("pty"),
                           QStringLiteral("Also offer a serial line: make PATH a symbolic link to a new "
                                          "pseudo-terminal. If PATH exists, the simulator refuses to "
                                          "start, unless PATH is a link left behind by an earlier run."),
                           QStringLiteral("PATH")};
    QCommandLineOption delay{QStringLiteral("delay"),
                             QStringLiteral("Fault: wait MS milliseconds before each reply."), QStringLiteral("MS")};
    QCommandLineOption silent{QStringLiteral("silent"),
                              QStringLiteral("Fault: never reply; commands still take effect.")};
    QCommandLineOption shortReplies{QStringLiteral("short"),
                                    QStringLiteral("Fault: send every reply one byte short.")};
    QCommandLineOption garbage{QStringLiteral("garbage"),
                               QStringLiteral("Fault: replace every reply by as many pseudo-random bytes (the same "
                                              "bytes on every run); commands still take effect.")};
    QCommandLineOption dropAfter{QStringLiteral("drop-after"),
                                 QStringLiteral("Fault: close the TCP client's connection after N commands "
                                                "(frames and texts; 0 never), once the last reply has gone out. The "
                                                "serial line is never dropped."),
                                 QStringLiteral("N")};
};

// Reads an optional integer from 0 to max into value. When the option is absent it returns true
// and leaves value as it was. A value that is not base 10, is negative or is above max, such as
// --port 70000 against 65535, writes a message naming the option's first name and returns false,
// again leaving value unchanged.
bool readNumber(const QCommandLineParser &parser, const QCommandLineOption &option, int max, int &value,
                QString &error)
{
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const QString given = parser.value(option);
    const int number = given.toInt(&ok, 10);
    if (!ok || number < 0 || number > max) {
        error = QStringLiteral("--%1 wants a number from 0 to %2, not \"%3\"")
                    .arg(option.names().constFirst())
                    .arg(max)
                    .arg(given);
        return false;
    }
    value = number;
    return true;
}

} // namespace

SimOptions::Outcome SimOptions::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(Description)
                                         .arg(SimLink::TextIdleMs)
                                         .arg(NetCard::defaults().ip)
                                         .arg(NetCard::DefaultPort));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Prints the version."));
    parser.addOption(version);
    const Flags flags;
    parser.addOptions({flags.listen, flags.port, flags.pty, flags.delay, flags.silent, flags.shortReplies,
                       flags.garbage, flags.dropAfter});

    // parse() is used rather than process(), so an unknown option becomes an Error outcome and a
    // message instead of the parser printing it and ending the program.
    if (!parser.parse(arguments)) {
        text = parser.errorText();
        return Outcome::Error;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        text = parser.helpText();
        return Outcome::Help;
    }
    if (parser.isSet(version)) {
        text = QStringLiteral("matrix-sim %1\n").arg(QLatin1String(BuildInfo::Version));
        return Outcome::Help;
    }
    if (!parser.positionalArguments().isEmpty()) {
        text = QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().constFirst());
        return Outcome::Error;
    }

    const QString address = parser.value(flags.listen);
    // setAddress accepts only numeric forms, so a host name such as localhost is refused here.
    if (!listenAddress.setAddress(address)) {
        text = QStringLiteral("--listen wants a numeric address, not \"%1\"").arg(address);
        return Outcome::Error;
    }
    // Both 127.x.y.z and ::1 pass this check; any other address is refused before anything
    // listens.
    if (!listenAddress.isLoopback()) {
        text = QStringLiteral("--listen %1 refused: the simulator listens on loopback addresses only").arg(address);
        return Outcome::Error;
    }
    // The port is read into an int that starts from the current port. An absent --port therefore
    // keeps the default, and the 65535 bound is checked before narrowing to quint16.
    int number = port;
    if (!readNumber(parser, flags.port, 65535, number, text))
        return Outcome::Error;
    port = static_cast<quint16>(number);
    // The bounds allow a delay of up to 600000 ms, which is ten minutes, and a drop count of up to
    // one million. The || stops at the first bad value, so text holds only that reason.
    if (!readNumber(parser, flags.delay, 600000, faults.delayMs, text)
        || !readNumber(parser, flags.dropAfter, 1000000, faults.dropAfter, text))
        return Outcome::Error;
    if (parser.isSet(flags.pty)) {
        ptyPath = parser.value(flags.pty);
        // An explicit empty value such as --pty "" is refused, because Simulator::start() reads an
        // empty ptyPath as no serial line.
        if (ptyPath.isEmpty()) {
            text = QStringLiteral("--pty wants a path");
            return Outcome::Error;
        }
    }
    // The switch options are read last, so an earlier error leaves them at their defaults.
    faults.silent = parser.isSet(flags.silent);
    faults.shortReplies = parser.isSet(flags.shortReplies);
    faults.garbage = parser.isSet(flags.garbage);
    return Outcome::Run;
}
