#pragma once

#include <QHostAddress>
#include <QString>

// Who is asking, as a listener knows it: where from, and once proven, the name and the role.
struct Caller
{
    QHostAddress address; // null for the local socket
    QString name;         // the client list's name, or the web token's; empty for this machine's clients
    QString role;         // AccessRole's name; empty until the client proved who it is

    bool proven() const { return !role.isEmpty(); }
};
