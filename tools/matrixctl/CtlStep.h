#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

struct CtlCommand;

// One checked command of a matrixctl run, held in the form the protocol adapter takes it:
// inputs counted from 0, outputs as decimal texts counted from 1, the rest as given.
struct CtlStep
{
    enum Kind {
        Route,        // numbers: input; texts: outputs
        OneByOne,
        InputHdmi,    // numbers: 1 to 4
        InputDp,
        Wall,         // numbers: rows, columns, row gap, column gap
        Address,      // numbers: 1 open, 0 close
        Turn,         // numbers: physical, software
        NoTurn,       // numbers: physical, software
        Audio,        // numbers: 1 to 4
        Resolution,   // numbers: list index 0 to 4
        Status,
        NetCardGet,
        NetCardSet,   // texts: ip, mask, gateway
        NetCardReset,
        Send,         // texts: the text
        SendHex,      // bytes
        Ports,        // needs no link
        PresetList,
        PresetSave,   // texts: name
        PresetRecall, // texts: name
        PresetDelete, // texts: name
        Watch,        // through a service: print each change until interrupted
        Names,        // numbers: 1 the inputs' names, 0 the outputs'
        ClientsList,  // through a service: the clients of its list
        ClientsRevoke, // texts: name
        Log,          // through a service: texts: the --since time, or none
    };

    // An input or output given by the operator's name for it, until CtlPortNames puts the port in
    // its place: the input numbers[0], or the output texts[index].
    struct NamedPort
    {
        bool input = true;
        int index = 0;
        QString name;
    };

    Kind kind = Status;
    const CtlCommand *command = nullptr; // the row of CtlCommands that read it
    QString name;                        // as messages name it: "route", "netcard get"
    QStringList words;                   // the command as given: "route", "2", "Projector L"
    QList<NamedPort> namedPorts;
    QList<int> numbers;
    QStringList texts;
    QByteArray bytes;

    // Commands whose frame carries state that the device reported (the whole route table, the
    // whole turn mask), so what goes out depends on whether a status reply was read first.
    bool sendsRouteTable() const { return kind == Route || kind == OneByOne; }
    bool sendsTurnMask() const { return kind == Turn || kind == NoTurn; }
    // Commands that go out as text (or raw bytes), which has no end mark: the device tells one
    // from the next only by a gap on the line.
    bool sendsText() const { return kind == Send || kind == SendHex || kind == NetCardSet || kind == NetCardReset; }
    // The command as given, quoting the words that hold a blank: route 2 "Projector L".
    QString given() const;
};
