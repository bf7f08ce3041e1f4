/*
 * Holds matrixctl's command table as a static list of CtlCommand rows and finds rows by name. Each
 * row ties a command's words and help texts to the functions that read its arguments, run it on a
 * link, turn it into a service request and print the service's answer. QT_TRANSLATE_NOOP with the
 * context "CtlHelp" only marks summaries and details for translation. CtlHelp translates them
 * later with its own tr, whose context is also CtlHelp, and then fills their %n placeholders
 * through CtlFacts::filled. Usages and examples are not marked, so they are filled but shown as
 * written.
 */
#include "CtlCommands.h"

#include "CtlRunner.h"
#include "CtlServerRunner.h"

// Addresses in the examples are the switcher's factory default, shown as data only.
const QList<CtlCommand> CtlCommands::table{
    {"route", "route IN OUT...", QT_TRANSLATE_NOOP("CtlHelp", "show input IN on the outputs OUT (\"Switch\")"),
     QT_TRANSLATE_NOOP("CtlHelp",
                       "IN is an input 1-%1 (%1 is \"4 Channels\"), each OUT an output 1-%2, or its name\n"
                       "(see \"names\").\n"
                       "The device takes the whole route table at once, so the outputs not named keep\n"
                       "the input this run knows for them: the device's own, read when the link opens.\n"
                       "When the device does not answer that read, the run is refused (exit status 3,\n"
                       "no command sent), naming the outputs that would be set to the start-up table\n"
                       "(input 1); --assume-routes sends it all the same, with a note."),
     "--tcp 192.168.1.168 route 2 1 5\n"
     "--serial /dev/ttyUSB0 route 1 16\n"
     "--server 127.0.0.1 route \"Stage camera\" \"Projector L\" proj",
     &CtlParser::readRoute, &CtlRunner::runRoute, &CtlServerRunner::requestRoute, nullptr},
    {"route-all", "route-all IN", QT_TRANSLATE_NOOP("CtlHelp", "show input IN on all %2 outputs (\"Switch All\")"),
     QT_TRANSLATE_NOOP("CtlHelp", "IN is an input 1-%1 (%1 is \"4 Channels\")."),
     "--tcp 192.168.1.168 route-all 3",
     &CtlParser::readRoute, &CtlRunner::runRoute, &CtlServerRunner::requestRoute, nullptr},
    {"one-by-one", "one-by-one", QT_TRANSLATE_NOOP("CtlHelp", "inputs 1-%3 on outputs 1-%3 (\"One By One\")"),
     QT_TRANSLATE_NOOP("CtlHelp", "Outputs %4-%2 keep their input as for \"route\" (and are refused as there)."),
     "--serial /dev/ttyUSB0 one-by-one",
     &CtlParser::readOneByOne, &CtlRunner::runOneByOne, &CtlServerRunner::requestOneByOne, nullptr},
    {"input", "input %11|dp", QT_TRANSLATE_NOOP("CtlHelp", "input signal of the video wall"),
     QT_TRANSLATE_NOOP("CtlHelp", "Selects the signal the wall shows: HDMI1 to HDMI%10 or DP (either letter case)."),
     "--tcp 192.168.1.168 input hdmi2\n"
     "--tcp 192.168.1.168 input dp",
     &CtlParser::readInput, &CtlRunner::runInput, &CtlServerRunner::requestInput, nullptr},
    {"wall", "wall ROWS COLUMNS ROWGAP COLUMNGAP", QT_TRANSLATE_NOOP("CtlHelp", "layout of the video wall"),
     QT_TRANSLATE_NOOP("CtlHelp",
                       "ROWS and COLUMNS 1-%5, ROWGAP and COLUMNGAP 0-%7. The wall frame holds rows and\n"
                       "columns in four bits each, so %6 cannot be sent."),
     "--tcp 192.168.1.168 wall 2 3 10 20",
     &CtlParser::readWall, &CtlRunner::runWall, &CtlServerRunner::requestWall, nullptr},
    {"address", "address open|close", QT_TRANSLATE_NOOP("CtlHelp", "show or hide the display addresses on the wall"),
     QT_TRANSLATE_NOOP("CtlHelp", "\"open\" shows each display's address on the wall, \"close\" hides them."),
     "--tcp 192.168.1.168 address open",
     &CtlParser::readAddress, &CtlRunner::runAddress, &CtlServerRunner::requestAddress, nullptr},
    {"turn", "turn PHYSICAL SOFTWARE", QT_TRANSLATE_NOOP("CtlHelp", "turn a display of the wall (\"Turn\")"),
     QT_TRANSLATE_NOOP("CtlHelp",
                       "PHYSICAL and SOFTWARE are display addresses 1-%8. The frame carries the turn of\n"
                       "every display: the others keep what this run knows, the device's own read when\n"
                       "the link opens (see \"route\"), not turned otherwise."),
     "--tcp 192.168.1.168 turn 3 1",
     &CtlParser::readTurn, &CtlRunner::runTurn, &CtlServerRunner::requestTurn, nullptr},
    {"no-turn", "no-turn PHYSICAL SOFTWARE", QT_TRANSLATE_NOOP("CtlHelp", "undo the turn of a display (\"No Turn\")"),
     QT_TRANSLATE_NOOP("CtlHelp", "As \"turn\", clearing the turn of display PHYSICAL."),
     "--tcp 192.168.1.168 no-turn 3 1",
     &CtlParser::readTurn, &CtlRunner::runTurn, &CtlServerRunner::requestTurn, nullptr},
    {"audio", "audio 1..%9", QT_TRANSLATE_NOOP("CtlHelp", "switch the audio to UA1-UA%9"), "",
     "--tcp 192.168.1.168 audio 2",
     &CtlParser::readAudio, &CtlRunner::runAudio, &CtlServerRunner::requestAudio, nullptr},
    {"resolution", "resolution 1024x768|1280x800|1280x720|1920x1080|1920x1200|INDEX",
     QT_TRANSLATE_NOOP("CtlHelp", "output resolution (60 Hz)"),
     QT_TRANSLATE_NOOP("CtlHelp", "A resolution of the list, or its INDEX 0-4 in the list's order."),
     "--tcp 192.168.1.168 resolution 1920x1080\n"
     "--tcp 192.168.1.168 resolution 3",
     &CtlParser::readResolution, &CtlRunner::runResolution, &CtlServerRunner::requestResolution, nullptr},
    {"status", "status", QT_TRANSLATE_NOOP("CtlHelp", "read the wall layout, the turn mask and the route table"),
     QT_TRANSLATE_NOOP("CtlHelp",
                       "Sends the three status queries, each after the previous reply (waits of up to\n"
                       "200 ms on a serial link, up to 1 s over TCP), and prints rows, columns, gaps,\n"
                       "the turn mask, the turned addresses and each output's input (counted from 1).\n"
                       "With --json: one JSON object per line, e.g.\n"
                       "  {\"rows\":2,\"columns\":3,\"rowGap\":10,\"columnGap\":20,\"turnMask\":5,\n"
                       "   \"turned\":[1,3],\"routes\":[{\"output\":1,\"input\":1},...]}\n"
                       "Exit status 1 when the wall or the route reply does not come."),
     "--serial /dev/ttyUSB0 status\n"
     "--tcp 192.168.1.168 status --json",
     &CtlParser::readStatus, &CtlRunner::reportStatus, &CtlServerRunner::requestStatus, &CtlServerRunner::reportStatus},
    {"netcard", "netcard get | netcard set IP MASK GATEWAY | netcard reset",
     QT_TRANSLATE_NOOP("CtlHelp", "read, set or reset the network card"),
     QT_TRANSLATE_NOOP("CtlHelp",
                       "get    asks the card (\"HWC\") and prints its ip, port, subnet, gateway and mac;\n"
                       "       with --json as one JSON object. Exit status 1 without a reply.\n"
                       "set    gives the card a new address, mask and gateway (\"HWS\"); each a dotted\n"
                       "       address of four numbers 0-255. A TCP link to the card is lost after it.\n"
                       "reset  returns the card to its factory settings (\"HWR\")."),
     "--serial /dev/ttyUSB0 netcard get --json\n"
     "--serial /dev/ttyUSB0 netcard set 192.168.1.100 255.255.255.0 192.168.1.1",
     &CtlParser::readNetCard, &CtlRunner::runNetCard, &CtlServerRunner::requestNetCard, &CtlServerRunner::reportNetCard},
    {"send", "send TEXT", QT_TRANSLATE_NOOP("CtlHelp", "send a text command as typed"),
     QT_TRANSLATE_NOOP("CtlHelp",
                       "Nothing is added (no end mark). As in the panel's console a leading 0 is\n"
                       "dropped, and with matrix ID 0 every capital D."),
     "--tcp 192.168.1.168 send HWC\n"
     "--tcp 192.168.1.168 --id 0 send 0D1V2.",
     &CtlParser::readSend, &CtlRunner::runSend, &CtlServerRunner::requestSend, nullptr},
    {"send-hex", "send-hex \"C5 3A ...\"", QT_TRANSLATE_NOOP("CtlHelp", "send bytes given in hexadecimal, exactly"),
     QT_TRANSLATE_NOOP("CtlHelp",
                       "Each part is one byte of one or two hexadecimal digits, in one quoted argument or\n"
                       "several. The bytes go out unchanged but for the rules of \"send\": a leading 30\n"
                       "is dropped, and with matrix ID 0 every 44."),
     "--tcp 192.168.1.168 send-hex \"C5 3A 03 12 00 00 14\"\n"
     "--serial /dev/ttyUSB0 -v send-hex C5 3A 03 13 00 03 18",
     &CtlParser::readSendHex, &CtlRunner::runSendHex, &CtlServerRunner::requestSendHex, nullptr},
    {"ports", "ports", QT_TRANSLATE_NOOP("CtlHelp", "list the serial ports, by the names to give --serial"),
     QT_TRANSLATE_NOOP("CtlHelp",
                       "Needs no link and stands alone. One port a line: its name, then its device file,\n"
                       "description and maker, separated by tabs. The name is the port's stable name\n"
                       "under /dev/serial/by-id/ where the system gives it one (it stays the same after\n"
                       "a reboot or in another USB socket), else its device file such as /dev/ttyUSB0.\n"
                       "With --json: one JSON object per line, e.g.\n"
                       "  {\"name\":\"/dev/serial/by-id/usb-...\",\"device\":\"/dev/ttyUSB0\",\n"
                       "   \"description\":\"...\",\"manufacturer\":\"...\"}"),
     "ports\n"
     "ports --json",
     nullptr, &CtlRunner::listPorts, nullptr, nullptr},
    {"preset", "preset list | preset save NAME | preset recall NAME | preset delete NAME",
     QT_TRANSLATE_NOOP("CtlHelp", "the panel's presets: list, save, recall or delete"),
     QT_TRANSLATE_NOOP("CtlHelp",
                       "Presets live in presets.json in the working directory, shared with the panel.\n"
                       "list    prints each preset on one line (with --json as the file holds it);\n"
                       "        needs no link.\n"
                       "save    reads the device's status first and keeps its wall (rows, columns,\n"
                       "        gaps) and route table under NAME, replacing a preset of that name.\n"
                       "        The status replies do not carry the input signal, the audio and the\n"
                       "        resolution: the preset holds those only when \"input\", \"audio\" or\n"
                       "        \"resolution\" sent them earlier in the same run.\n"
                       "recall  sends what the preset holds, as the panel does: input signal, wall,\n"
                       "        audio, resolution, then the whole route table in one frame.\n"
                       "delete  removes the preset; needs no link.\n"
                       "A preset that does not exist is bad input (exit status 2, nothing sent); a\n"
                       "file that cannot be written gives exit status 1."),
     "--tcp 192.168.1.168 input hdmi2 -- audio 3 -- preset save lobby\n"
     "preset list\n"
     "--serial /dev/ttyUSB0 preset recall lobby\n"
     "preset delete lobby",
     &CtlParser::readPreset, &CtlRunner::runPreset, &CtlServerRunner::requestPreset, &CtlServerRunner::reportPresets},
    {"watch", "watch",
     QT_TRANSLATE_NOOP("CtlHelp", "print every change of the device's state, through a service"),
     QT_TRANSLATE_NOOP("CtlHelp",
                       "Prints the state a running service holds (routes, names, locks, wall, link),\n"
                       "then one line for each change, whatever made it (the panel, another client,\n"
                       "the device's own reply), naming who made it, until interrupted (Ctrl+C).\n"
                       "Routes show the operator's names beside the numbers.\n"
                       "With --json: the service's own messages, one JSON object a line; each route\n"
                       "also carries \"outputName\" and \"inputName\".\n"
                       "When the service goes away, watch says so once on standard error, waits for\n"
                       "it, says when it is back and goes on from its state; with --once it ends\n"
                       "instead (exit status 1).\n"
                       "Needs a service: --server, or matrixd holding the device named."),
     "--server 127.0.0.1 watch\n"
     "--server 127.0.0.1 watch --once\n"
     "--serial /dev/ttyUSB0 watch --json",
     &CtlParser::readWatch, &CtlRunner::refuseWithoutService, nullptr, nullptr},
    {"log", "log [--since TIME]",
     QT_TRANSLATE_NOOP("CtlHelp", "print who changed what, from the service's audit log"),
     QT_TRANSLATE_NOOP("CtlHelp",
                       "Prints the changes a running service kept (routes, presets, wall, names, locks,\n"
                       "card settings, raw commands), from any client or its own panel, oldest first:\n"
                       "time, who (client and address), role, what, and \"ok\" or why it failed. At most\n"
                       "the newest %15; --since TIME (ISO 8601: 2026-12-13T09:30, or with an offset,\n"
                       "2026-12-13T09:30:00+01:00) those at or after it.\n"
                       "With --json: the records as the service keeps them, one JSON object a line.\n"
                       "Needs a service: --server, or matrixd holding the device named."),
     "--server 127.0.0.1 log\n"
     "--server 127.0.0.1 log --since 2026-12-13T09:30 --json",
     &CtlParser::readLog, &CtlRunner::refuseWithoutService, &CtlServerRunner::requestLog, &CtlServerRunner::reportLog},
    {"names", "names inputs|outputs",
     QT_TRANSLATE_NOOP("CtlHelp", "list the names the operator gave the inputs or outputs"),
     QT_TRANSLATE_NOOP("CtlHelp",
                       "One port a line: its number, a tab, its name. Ports that keep their default\n"
                       "name are left out. The names are those of AliasConfig.ini in the working\n"
                       "directory, or with --server (or matrixd holding the device named) the\n"
                       "service's. Needs no link otherwise.\n"
                       "Wherever a command takes an input or output, its name will do: the name\n"
                       "exactly, else the whole name in any letter case, else the start of one name\n"
                       "only (\"proj\" for \"Projector L\" when no other name starts so). A name that\n"
                       "fits several ports, or none, is refused with the candidates (exit status 2,\n"
                       "nothing sent). A word of digits is always a number."),
     "--server 127.0.0.1 names inputs\n"
     "names outputs",
     &CtlParser::readNames, &CtlRunner::listNames, nullptr, nullptr},
    {"clients", "clients list | clients revoke NAME",
     QT_TRANSLATE_NOOP("CtlHelp", "the service's clients: list them, or revoke one"),
     QT_TRANSLATE_NOOP("CtlHelp",
                       "The clients that reach the service off its loopback address with a token of\n"
                       "their own (\"matrixd --add-client\" makes them). Needs a service and an\n"
                       "engineer: the service on this machine (through its local socket), or\n"
                       "--server with an engineer's token.\n"
                       "list    prints each client on one line: its name, role and when it was made,\n"
                       "        separated by tabs; with --json one JSON object per line.\n"
                       "revoke  removes the client: its token no longer works and the service closes\n"
                       "        its open sessions."),
     "--serial /dev/ttyUSB0 clients list\n"
     "--server 192.168.1.20 --token-file /etc/matrix/engineer.token clients revoke stage-desk",
     &CtlParser::readClients, &CtlRunner::refuseWithoutService, &CtlServerRunner::requestClients, &CtlServerRunner::reportClients},
};

// Returns the table itself, in row order, which is the order in which CtlHelp lists commands and
// summaries. Some rows share functions: route and route-all share read, run and request, and so do
// turn and no-turn. The function pointers alone therefore do not tell such a pair apart. The ports
// row is the only one with no read function, so it is taken before any other command is read. Its
// run function is listPorts.
const QList<CtlCommand> &CtlCommands::all()
{
    // The reference stays valid for the whole run, since the table is a static const list. Callers
    // iterate it directly, so no row is copied, and a new row is seen by every loop over all().
    return table;
}

// Finds a row by a linear scan of the table in row order. If two rows ever had the same name, the
// first one would win.
const CtlCommand *CtlCommands::find(const QString &name)
{
    for (const CtlCommand &command : table) {
        // The comparison is exact and case-sensitive against the row's Latin-1 name, so "Route" or
        // a prefix such as "rou" finds nothing.
        if (name == QLatin1String(command.name))
            return &command;
    }
    // Returns null for an unknown name. CtlHelp::knows turns this into false, and usage and
    // forCommand turn it into an empty string. A row that is found comes back as a pointer into
    // the static table, valid for the run.
    return nullptr;
}
