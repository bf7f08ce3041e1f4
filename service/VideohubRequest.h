#pragma once

#include <QMap>
#include <QString>

// The blocks of the Videohub protocol this service reads or writes.
enum class VideohubBlock {
    Preamble,
    Device,
    InputLabels,
    OutputLabels,
    Routing,
    Locks,
    Ping,
    EndPrelude,
};

// One request a Videohub client sent, whole. Ports count from 0, as on the wire.
struct VideohubRequest
{
    enum class Kind {
        Ping,
        Dump,         // a header alone: send that block again
        Routes,
        InputLabels,
        OutputLabels,
        Locks,
        Malformed,    // answered with NAK, nothing applied
    };

    Kind kind = Kind::Malformed;
    VideohubBlock block = VideohubBlock::Ping; // Dump: the block asked for
    QMap<int, int> routes;                     // output to input
    QMap<int, QString> labels;                 // port to text
    QMap<int, char> locks;                     // output to 'O' (lock), 'U' (unlock) or 'F' (force open)
    QString why;                               // Malformed: what was wrong, for the log
};
