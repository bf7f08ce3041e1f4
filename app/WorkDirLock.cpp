/*
 * Keeps one panel per working directory with a QLockFile and a QLocalServer named after the
 * folder. main calls acquire after the working directory has been entered, because the constructor
 * takes both the folder and the lock path from the current directory. A failed acquire pokes the
 * running panel's server, and refuseStart reports the refusal. After a successful acquire,
 * bringForwardOnRequest opens this panel's own server once its window exists.
 */
#include "WorkDirLock.h"

#include "settings/LogCategory.h"

#include <QCryptographicHash>
#include <QDir>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QMessageBox>
#include <QWidget>

#include <cstdio>

const char *const WorkDirLock::FileName = "matrix-controller.lock";

namespace {

// Offscreen and minimal platforms show no window, so a message box would wait for nobody.
bool hasDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

} // namespace

WorkDirLock::WorkDirLock(QObject *parent)
    : QObject(parent)
    , folder(QDir::current().canonicalPath())
    , lock(QDir::current().filePath(QString::fromLatin1(FileName)))
{
    // A stale time of zero turns off ageing, so a lock counts as stale only when its holder is
    // gone.
    lock.setStaleLockTime(0); // held for the whole run: only a dead holder makes it stale
    connect(&server, &QLocalServer::newConnection, this, &WorkDirLock::onRequest);
}

QString WorkDirLock::serverName(const QString &folder)
{
    // The path is made canonical before hashing, so different spellings of one folder give one
    // name. Only the first 16 hex digits of the SHA-1 are kept, which keeps the socket name short.
    const QByteArray hash = QCryptographicHash::hash(QDir(folder).canonicalPath().toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("matrix-controller-%1").arg(QString::fromLatin1(hash.toHex().left(16)));
}

bool WorkDirLock::acquire()
{
    // A zero timeout means no waiting; QLockFile itself takes over a lock left by a process that
    // is gone.
    if (lock.tryLock(0))
        return true;
    // Any error other than "held by another" means the folder cannot hold a lock, and the start
    // goes on without one.
    if (lock.error() != QLockFile::LockFailedError) {
        qCDebug(lcMatrix) << "no lock in the working directory" << folder << lock.error();
        return true;
    }
    // refuseStart uses this result to say whether the other window came forward.
    othersWindowRaised = pokeTheOtherPanel();
    return false;
}

bool WorkDirLock::pokeTheOtherPanel() const
{
    // Connecting is the request: the panel brings its window forward for every connection.
    QLocalSocket socket;
    socket.connectToServer(serverName(folder));
    // True only when the other panel's server accepted within PokeWaitMs; no data is sent.
    return socket.waitForConnected(PokeWaitMs);
}

int WorkDirLock::refuseStart() const
{
    QString text = tr("Another Matrix Controller is already running in %1. One panel per folder keeps "
                      "the settings, names and card list of one from being overwritten by the other.")
                       .arg(QDir::toNativeSeparators(folder));
    text += QLatin1Char(' ')
        + (othersWindowRaised ? tr("Its window was brought forward.") : tr("Use its window, or close it first."))
        + QLatin1Char(' ') + tr("To run another panel, start it with --workdir and another folder.");
    std::fprintf(stderr, "matrix-controller: %s\n", text.toLocal8Bit().constData());
    // Standard error always gets the text; the box is shown only on a platform that can display
    // it.
    if (hasDisplay())
        QMessageBox::information(nullptr, tr("Matrix Controller"), text);
    return ExitCode;
}

void WorkDirLock::bringForwardOnRequest(QWidget *theWindow)
{
    window = theWindow;
    const QString name = serverName(folder);
    QLocalServer::removeServer(name); // left by a panel that died: this one holds the lock now
    server.setSocketOptions(QLocalServer::UserAccessOption);
    // A failed listen is only logged: this panel runs on, but a later start's poke will not
    // connect.
    if (!server.listen(name))
        qCDebug(lcMatrix) << "no local socket for a second start:" << server.errorString();
}

void WorkDirLock::onRequest()
{
    // Drains every pending connection; each is closed at once and deleted once it has
    // disconnected.
    while (QLocalSocket *socket = server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromServer();
    }
    // QPointer: null before bringForwardOnRequest has run and after the window is destroyed.
    if (!window)
        return;
    qCDebug(lcMatrix) << "another start in this folder: the window comes forward";
    // showNormal first, so a minimised window is restored before it is raised and activated.
    window->showNormal();
    window->raise();
    window->activateWindow();
}
