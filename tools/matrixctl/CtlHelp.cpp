/*
 * Builds matrixctl's help texts from the command table: the general help, one page per command, a
 * command's usage line, and the hint pointing to that page. Every text that names device facts is
 * translated first and filled by CtlFacts::filled afterwards, so translations must keep the %n
 * placeholders. Summaries and details are translated here in the CtlHelp context the table marks
 * them in. Usages and examples stay as the table writes them.
 */
#include "CtlHelp.h"

#include "CtlCommands.h"
#include "CtlFacts.h"

namespace {

// Each line of the row's examples becomes "  matrixctl " plus the line, which is why the table
// leaves out the program name. For example, "ports\nports --json" gives two indented lines.
// Examples are neither translated nor filled.
QString examplesOf(const CtlCommand &e)
{
    QString text;
    const QStringList lines = QString::fromLatin1(e.examples).split(QLatin1Char('\n'));
    for (const QString &line : lines)
        text += QStringLiteral("  matrixctl %1\n").arg(line);
    return text;
}

} // namespace

QStringList CtlHelp::commands()
{
    // Returns the names in table order, converted from their Latin-1 row strings.
    QStringList names;
    for (const CtlCommand &e : CtlCommands::all())
        names << QString::fromLatin1(e.name);
    return names;
}

bool CtlHelp::knows(const QString &command)
{
    // Uses the same exact, case-sensitive lookup as CtlCommands::find.
    return CtlCommands::find(command) != nullptr;
}

QString CtlHelp::usage(const QString &command)
{
    // The usage is filled but not translated. For example, "audio 1..%9" becomes "audio 1..N",
    // where N is the audio count. An unknown command gives an empty string.
    const CtlCommand *e = CtlCommands::find(command);
    return e ? CtlFacts::filled(QString::fromLatin1(e->usage)) : QString();
}

QString CtlHelp::general()
{
    // tr runs before filled, so the translated text still carries %12, %13 and %14 when the baud
    // rates, default baud and default port go in.
    QString text = CtlFacts::filled(tr(
        "Usage: matrixctl LINK [OPTIONS] COMMAND [ARGS...] [-- COMMAND [ARGS...]]...\n"
        "   or: matrixctl ports [--json]\n"
        "\n"
        "Controls the HDMI matrix switcher and its video wall from scripts and terminals.\n"
        "Commands go out exactly as the control panel sends them: the same bytes, pauses and\n"
        "matrix-ID rules. Several commands, separated by \"--\", run in order on one link; a\n"
        "text, which has no end mark, is followed by the panel's 100 ms pause when more follows.\n"
        "Everything is checked before the link opens.\n"
        "\n"
        "Link (exactly one; \"preset list\", \"preset delete\" and \"names\" need none):\n"
        "  --serial PORT          serial port, e.g. /dev/ttyUSB0 (8 data bits, no parity,\n"
        "                         1 stop bit); the device's status is read when it opens\n"
        "  --baud %12     baud rate of the serial port (default %13)\n"
        "  --tcp HOST[:PORT]      network card of the switcher (port %14 by default); the\n"
        "                         device's status is read when it opens if a route or turn\n"
        "                         command follows\n"
        "  --server HOST[:PORT]   a running service that holds the device (matrixd, or the\n"
        "                         panel with \"Remote control\" on; port 9991 by default)\n"
        "  --token-file PATH      with --server: the token to show the service off its\n"
        "                         loopback address (one line); MATRIXD_TOKEN in the\n"
        "                         environment does the same\n"
        "When a service on this machine already holds the device named with --serial or\n"
        "--tcp, the commands go through it instead of taking the link away from it.\n"
        "\n"
        "Options (anywhere on the line):\n"
        "  --id N                 matrix ID 0-255 for this run; by default the \"id\" of UserData.ini\n"
        "                         in the working directory (1 without one). The file is not changed.\n"
        "  --json                 print \"status\", \"netcard get\", \"preset list\" and \"log\" as JSON\n"
        "  --assume-routes        send \"route\" and \"one-by-one\" even when the device's routes\n"
        "                         could not be read: the outputs not named get the start-up\n"
        "                         table (input 1)\n"
        "  --once                 \"watch\" ends when the service goes away, instead of waiting\n"
        "                         for it to come back\n"
        "  --since TIME           \"log\" prints the changes at or after TIME (ISO 8601)\n"
        "  -v, --verbose          print every command on standard error as it goes out: texts as\n"
        "                         sent, frames and send-hex bytes as spaced hexadecimal; a\n"
        "                         command is shown once the link was still up after its pause,\n"
        "                         or marked \"(unconfirmed)\" when the link was lost first\n"
        "  -h, --help             this help; \"matrixctl COMMAND --help\" explains a command\n"
        "  --version              the version\n"
        "\n"
        "Commands (inputs, outputs and addresses count from 1; an input or output may also be\n"
        "given by its name, see \"names\"):\n"));
    // Each row gives two lines: its filled usage indented by two spaces, and its translated,
    // filled summary indented by six.
    for (const CtlCommand &e : CtlCommands::all())
        text += QStringLiteral("  %1\n      %2\n").arg(usage(QLatin1String(e.name)), CtlFacts::filled(tr(e.summary)));
    // This closing part has no placeholders, so it is only translated.
    text += tr(
        "\n"
        "Exit status:\n"
        "  0  every command was sent (and answered, where an answer is read)\n"
        "  1  the link could not be opened or was lost, a command did not reach the device\n"
        "     (the message names it, or the first one whose delivery is not confirmed), the\n"
        "     device did not answer, or presets.json could not be written\n"
        "  2  bad input, or a name that stands for no port or for several; nothing was sent\n"
        "  3  the device's routes could not be read and a route command would set outputs\n"
        "     it does not name; no command was sent (see --assume-routes)\n"
        "\n"
        "The protocol's own diagnostics are silent; QT_LOGGING_RULES=\"*.debug=true\" shows them.\n"
        "\n"
        "Examples:\n"
        "  matrixctl --tcp 192.168.1.168 route 2 1 5\n"
        "  matrixctl --tcp 192.168.1.168 route \"Stage camera\" \"Projector L\"\n"
        "  matrixctl --tcp 192.168.1.168:6800 input hdmi1 -- wall 2 2 0 0 -- address open\n"
        "  matrixctl --serial /dev/ttyUSB0 --baud 115200 status --json\n"
        "  matrixctl --serial /dev/ttyUSB0 -v netcard get\n"
        "  matrixctl ports\n");
    return text;
}

QString CtlHelp::forCommand(const QString &command)
{
    const CtlCommand *e = CtlCommands::find(command);
    // An unknown command gives an empty string for the caller to test.
    if (!e)
        return QString();
    QString summary = CtlFacts::filled(tr(e->summary));
    // The table's summaries begin in lower case to suit the general list. For the page, the first
    // letter is raised and a period is added: "read, set or reset the network card" becomes "Read,
    // set or reset the network card.".
    summary[0] = summary.at(0).toUpper();
    // Only the commands that speak to the device need a link.
    const QString before = command == QLatin1String("ports") ? QString() : QStringLiteral("LINK [OPTIONS] ");
    QString text = tr("Usage: matrixctl %1%2\n\n%3.\n").arg(before, usage(command), summary);
    // An empty details string, as in the audio row, leaves out the details paragraph and its blank
    // line.
    if (*e->details)
        text += QLatin1Char('\n') + CtlFacts::filled(tr(e->details)) + QLatin1Char('\n');
    text += tr("\nExamples:\n") + examplesOf(*e);
    text += tr("\nSee \"matrixctl --help\" for the link and the options.\n");
    return text;
}

QString CtlHelp::hintFor(const QString &command)
{
    // The hint starts with a newline, so it lands on its own line below the message it is appended
    // to.
    return tr("\nTry \"matrixctl %1 --help\".").arg(command);
}
