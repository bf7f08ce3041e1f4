// matrixd: the matrix switcher's link, held once and shared by every controller in the room.
#include "DeviceKeeper.h"
#include "MatrixdOptions.h"
#include "PairCommand.h"
#include "protocol/protocoladapter.h"
#include "service/AccessToken.h"
#include "service/ClientRegistry.h"
#include "service/ControlServer.h"
#include "service/MatrixService.h"
#include "service/ServiceLog.h"
#include "settings/AliasStore.h"
#include "settings/QuitSignals.h"
#include "settings/SettingsSnapshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>

namespace {

// Plain lines on standard error: journald adds the time and the unit.
void logEvents(MatrixService &service)
{
    protocoladapter &device = service.device();
    // Both handlers have the service as their context object, so Qt disconnects them when the
    // service is destroyed.
    QObject::connect(&device, &protocoladapter::linkStateChanged, &service, [&device](const LinkStatus &) {
        // The signal's own status is ignored. The command link's status is read fresh, and up or
        // down comes from isConnected.
        const LinkStatus s = device.linkStatus(device.commandLink());
        qCInfo(lcService).noquote() << "device link" << s.target << (device.isConnected() ? "up" : "down")
                                    << (s.reason.isEmpty() ? QString() : QStringLiteral("(%1)").arg(s.reason));
    });
    QObject::connect(&service.queue(), &CommandQueue::operationDone, &service,
                     [](const QueueClient &client, const QString &what, bool ok, const QString &error) {
                         if (client.session == 0)
                             return; // the service's own status reads
                         qCInfo(lcService).noquote() << client.name << what << (ok ? QStringLiteral("done") : QStringLiteral("failed: %1").arg(error));
                     });
}

// The service's own token, from the named file or made in the working folder on first start;
// error says why there is none.
bool readToken(const MatrixdOptions &options, QByteArray &token, QString &error)
{
    // A relative default path resolves against the current folder, which main has already moved to
    // --workdir.
    const QString path = options.tokenFile.isEmpty() ? QString::fromLatin1(AccessToken::DefaultFileName) : options.tokenFile;
    if (AccessToken::loadOrCreate(path, token, error))
        return true;
    std::fprintf(stderr, "matrixd: %s\n", qPrintable(error));
    return false;
}

// --add-client, --list-clients, --revoke: the client list of the working folder, then the end.
int runClientAction(const MatrixdOptions &options)
{
    ClientRegistry registry;
    QString error;
    // A list that cannot be loaded stops every action, before anything is added or removed.
    if (!registry.load()) {
        std::fprintf(stderr, "matrixd: %s\n", qPrintable(registry.damage()));
        return 1;
    }
    switch (options.clientAction) {
    case MatrixdOptions::ClientAction::Add: {
        QByteArray token;
        // A refused add falls through to the shared error print below with add's error text.
        if (!registry.add(options.clientName, options.clientRole, token, error))
            break;
        std::printf("client \"%s\" (%s) made; its token: %s\n", qPrintable(options.clientName),
                    qPrintable(AccessRole::name(options.clientRole)), token.constData());
        return 0;
    }
    case MatrixdOptions::ClientAction::List:
        for (const ClientRegistry::Client &c : registry.clients())
            std::printf("%s\t%s\t%s\n", qPrintable(c.name), qPrintable(c.role), qPrintable(c.made.toUTC().toString(Qt::ISODate)));
        return 0;
    case MatrixdOptions::ClientAction::Revoke:
        if (!registry.revoke(options.clientName, error))
            break;
        std::printf("client \"%s\" revoked\n", qPrintable(options.clientName));
        return 0;
    case MatrixdOptions::ClientAction::None:
        break;
    }
    std::fprintf(stderr, "matrixd: %s\n", qPrintable(error));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("matrixd"));
    // Prefixes every log line with the program's name; warnings and critical messages also get
    // their level.
    qSetMessagePattern(QStringLiteral("matrixd: %{if-warning}warning: %{endif}%{if-critical}error: %{endif}%{message}"));

    MatrixdOptions options;
    switch (options.parse(QCoreApplication::arguments())) {
    case MatrixdOptions::Outcome::Help:
        std::fputs(qPrintable(options.message()), stdout);
        return 0;
    case MatrixdOptions::Outcome::Error:
        std::fprintf(stderr, "matrixd: %s (see --help)\n", qPrintable(options.message()));
        // Status 2 marks a bad command line or folder; later failures return 1.
        return 2;
    case MatrixdOptions::Outcome::Run:
        break;
    }
    // Changed first, so that the token, clients.json, settings and aliases read by relative names
    // below come from this folder.
    if (!options.workdir.isEmpty() && !QDir::setCurrent(options.workdir)) {
        std::fprintf(stderr, "matrixd: cannot use the folder %s\n", qPrintable(options.workdir));
        return 2;
    }
    // After the working folder: a service without XDG_RUNTIME_DIR keeps its socket there.
    if (options.pair) {
        QTextStream out(stdout), err(stderr);
        return PairCommand::run(options.pairNamesDevice ? ControlServer::localNameFor(options.deviceName()) : QString(), out, err);
    }

    if (options.clientAction != MatrixdOptions::ClientAction::None)
        return runClientAction(options);
    QByteArray token;
    QString tokenError;
    // A damaged token file is kept as it is, and keeps the service on loopback.
    if (!readToken(options, token, tokenError) && options.showToken)
        return 1;
    if (options.showToken) {
        std::printf("%s\n", token.constData());
        return 0;
    }

    QuitSignals quit;
    QObject::connect(&quit, &QuitSignals::quitRequested, &app, &QCoreApplication::quit);
    protocoladapter device;
    // The settings snapshot is read only when --id was not given.
    device.setMatrixId(options.matrixId >= 0 ? options.matrixId : settingsSnapshot().id);
    AliasStore names;
    MatrixService service(device, QStringLiteral("matrixd"));
    service.audit().setLimits(options.audit);
    service.state().attachNames(&names);
    logEvents(service);

    // The socket name comes from the device name unless one was already set. This is the same name
    // --pair later derives through localNameFor.
    if (options.service.localSocketName.isEmpty())
        options.service.localSocketName = ControlServer::localNameFor(options.deviceName());
    // A second service for the same device would take the link from the first: it ends first.
    if (ControlServer::isServed(options.service.localSocketName)) {
        qCCritical(lcService).noquote() << "a service for" << options.deviceName() << "already runs (local socket"
                                        << options.service.localSocketName + QStringLiteral("): another service listens there");
        return 1;
    }
    DeviceKeeper keeper(service, options.linkKind, options.endpoint);
    // An unreachable device does not stop startup; the keeper keeps retrying while the listeners
    // serve clients.
    if (!keeper.start())
        qCWarning(lcService).noquote() << "the device at" << options.deviceName()
                                       << "is not reachable:" << device.linkErrorString() << "- trying again";
    // matrixd always serves the web remote.
    options.service.serveHttp = true;
    options.service.accessToken = token;
    options.service.accessTokenProblem = tokenError;
    if (!service.startListening(options.service))
        return 1;
    // Set only after startListening has succeeded.
    service.setPollSeconds(options.service.pollSeconds);
    qCInfo(lcService).noquote() << "listening on" << service.listeningSummary();
    // Runs until QuitSignals asks the application to quit.
    return app.exec();
}
