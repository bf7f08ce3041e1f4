#pragma once

#include <QString>
#include <QStringList>

// What a client may do. An operator routes, recalls presets, sets the wall, the signal, the audio,
// the resolution and the names, and locks outputs for itself; an engineer may also send raw
// commands, change the network card and force another's lock. Clients on this machine (loopback,
// the local socket) are engineers.
class AccessRole
{
public:
    enum Level { Operator, Engineer };

    static QString name(Level level);
    // "operator" or "engineer"; false for anything else.
    static bool parse(const QString &text, Level &level);
    static QStringList names();
    // Whether a client holding the role named held may do what needs needed.
    static bool allows(const QString &held, Level needed);
};
