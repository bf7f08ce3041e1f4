#pragma once

#include "protocol/LinkEndpoint.h"
#include "protocol/LinkStatus.h"
#include "service/AccessRole.h"
#include "service/AuditLog.h"
#include "service/ServiceOptions.h"

#include <QString>
#include <QStringList>

class QCommandLineOption;
class QCommandLineParser;

// matrixd's command line, checked before anything opens.
class MatrixdOptions
{
public:
    enum class Outcome { Run, Help, Error };

    Outcome parse(const QStringList &arguments);
    // The help or version text (Help), or what is wrong (Error).
    QString message() const { return text; }

    // The link's name for messages and for the local socket: the port, or HOST:PORT.
    QString deviceName() const { return endpoint.name(linkKind == LinkKind::Net); }

    LinkKind linkKind = LinkKind::Serial;
    LinkEndpoint endpoint;
    QString workdir;
    int matrixId = -1; // -1: the working directory's UserData.ini says
    ServiceOptions service;
    // The web clients' token: this file, or AccessToken::DefaultFileName in the working folder.
    QString tokenFile;
    bool showToken = false; // print the token (made when missing) and stop
    // The client list of the working folder: a client made (its token printed), the list
    // printed, or a client revoked, and the end.
    enum class ClientAction { None, Add, List, Revoke };
    ClientAction clientAction = ClientAction::None;
    QString clientName;
    AccessRole::Level clientRole = AccessRole::Operator;
    AuditLog::Limits audit;
    // Ask the running service for a pairing code and stop: the service of the device named, or
    // (none named) the one that runs.
    bool pair = false;
    bool pairNamesDevice = false;

private:
    bool readClientAction(const QCommandLineParser &parser, const QCommandLineOption &add, const QCommandLineOption &role,
                          const QCommandLineOption &list, const QCommandLineOption &revoke);
    bool readPort(const QString &value, const char *option, quint16 &port, int lowest);
    bool readCount(const QString &value, const char *option, int highest, int &count);

    QString text;
};
