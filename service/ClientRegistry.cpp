/*
 * Keeps the known clients in memory in step with a JSON file. load reads the file into list and
 * records a stamp of its size and times. change takes a lock file, reads the file as it is now,
 * applies an edit, writes the result through QSaveFile and adopts it. follow watches the folder
 * and the file so that reread runs on outside changes, and catchUp rereads when the stamp no
 * longer matches. reread compares the old and new lists and emits revoked; while the file is
 * damaged, no client is known and none is revoked.
 */
#include "ClientRegistry.h"

#include "AccessToken.h"
#include "ServiceLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace {

// Files over 1 MiB are reported as damaged rather than parsed.
constexpr qint64 MaxFileSize = 1024 * 1024;
// change waits up to 3 seconds for the lock, then reports the list as held by another program.
constexpr int LockWaitMs = 3000;
constexpr int HashLength = 64; // SHA-256 in hexadecimal
const QString ClientsKey = QStringLiteral("clients");

// The keys must match what readClient reads back. made is written in UTC as ISO 8601 so that
// Qt::ISODate parses it again.
QJsonObject toObject(const ClientRegistry::Client &client)
{
    return {{QStringLiteral("name"), client.name},
            {QStringLiteral("role"), client.role},
            {QStringLiteral("tokenSha256"), QString::fromLatin1(client.tokenHash)},
            {QStringLiteral("made"), client.made.toUTC().toString(Qt::ISODate)}};
}

} // namespace

ClientRegistry::ClientRegistry(const QString &fileName, QObject *parent) : QObject(parent), fileName(fileName)
{
}

bool ClientRegistry::load()
{
    // The path is fixed when the list loads, so a later change of working folder does not move it.
    filePath = QFileInfo(fileName).absoluteFilePath();
    // The stamp is taken before reading. A write that lands during the read leaves the file with a
    // different stamp, so the next catchUp reads it again.
    loadedStamp = stamp();
    QList<Client> clients;
    damaged.clear();
    if (!read(clients, damaged)) {
        // A damaged file leaves no client known, so find matches nobody until the file is fixed.
        list.clear();
        return false;
    }
    list = clients;
    return true;
}

void ClientRegistry::follow()
{
    if (watcher)
        return;
    // Uses filePath as load or change set it.
    watcher = new QFileSystemWatcher(this);
    // The folder too: the file is replaced whole when written, and may not exist yet.
    watcher->addPath(QFileInfo(filePath).absolutePath());
    // The file is watched only if it exists; reread adds it once it appears.
    if (QFileInfo::exists(filePath))
        watcher->addPath(filePath);
    connect(watcher, &QFileSystemWatcher::fileChanged, this, &ClientRegistry::reread);
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, &ClientRegistry::reread);
}

void ClientRegistry::reread()
{
    // A file replaced whole is no longer watched, so it is added back on each event.
    if (watcher && QFileInfo::exists(filePath) && !watcher->files().contains(filePath))
        watcher->addPath(filePath);
    const QString damageBefore = damaged;
    const QList<Client> before = list;
    load();
    // Damage is logged only when its text changes, so repeated events do not repeat it. Damage
    // that turns to empty logs that the list can be read again.
    if (damaged != damageBefore) {
        if (damaged.isEmpty())
            qCInfo(lcService).noquote() << "the client list" << filePath << "can be read again";
        else
            qCCritical(lcService).noquote() << damaged;
    }
    if (!damaged.isEmpty())
        return; // a damaged list revokes nobody: it is being edited, or needs fixing
    // Example: before holds alice with hash A and bob with hash B, and the file now holds alice
    // with hash C and no bob. gone is then alice and bob.
    QStringList gone;
    for (const Client &client : before) {
        const int now = indexOf(client.name);
        if (now < 0 || list.at(now).tokenHash != client.tokenHash)
            gone << client.name;
    }
    if (!gone.isEmpty())
        emit revoked(gone);
}

// The file as the system describes it: another program's write changes it.
QString ClientRegistry::stamp() const
{
    const QFileInfo info(filePath);
    if (!info.exists())
        return QString();
    // The stamp reads as "size modified changed", with times in ms. An absent file gives an empty
    // stamp, so creating the file also changes it.
    return QStringLiteral("%1 %2 %3")
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(info.metadataChangeTime().toMSecsSinceEpoch());
}

void ClientRegistry::catchUp()
{
    // An empty filePath means nothing was ever loaded or changed, so there is nothing to compare.
    if (!filePath.isEmpty() && stamp() != loadedStamp)
        reread();
}

int ClientRegistry::indexOf(const QString &name) const
{
    for (int k = 0; k < list.size(); ++k) {
        if (list.at(k).name == name)
            return k;
    }
    return -1;
}

std::optional<ClientRegistry::Client> ClientRegistry::find(const QByteArray &token) const
{
    if (token.isEmpty())
        return std::nullopt;
    const QByteArray hash = hashOf(token);
    int found = -1;
    // Every entry is compared, so the time says nothing of where (or whether) it matched.
    for (int k = 0; k < list.size(); ++k) {
        // The loop never exits early. If several entries matched, found keeps the last.
        if (AccessToken::matches(list.at(k).tokenHash, hash))
            found = k;
    }
    return found < 0 ? std::nullopt : std::optional<Client>(list.at(found));
}

bool ClientRegistry::add(const QString &name, AccessRole::Level role, QByteArray &token, QString &error)
{
    if (!isValidName(name)) {
        error = tr("a client's name is 1 to %1 printable characters, no blank at either end").arg(NameMaxLength);
        return false;
    }
    // The token is made outside the edit and handed back only when the write succeeded.
    const QByteArray made = AccessToken::generate();
    const bool added = change(
        [&](QList<Client> &clients, QString &why) {
            // The name is checked against the file as it is now, not against the cached list, so a
            // client added by another program counts.
            for (const Client &c : clients) {
                if (c.name == name) {
                    why = tr("there is a client \"%1\" already (--revoke it first to give it a new token)").arg(name);
                    return false;
                }
            }
            // The role is stored as its name, and made is stored in UTC.
            clients << Client{name, AccessRole::name(role), hashOf(made), QDateTime::currentDateTimeUtc()};
            return true;
        },
        error);
    if (added)
        token = made;
    return added;
}

bool ClientRegistry::revoke(const QString &name, QString &error)
{
    const bool removed = change(
        [&](QList<Client> &clients, QString &why) {
            for (int k = 0; k < clients.size(); ++k) {
                if (clients.at(k).name == name) {
                    clients.removeAt(k);
                    return true;
                }
            }
            why = tr("there is no client \"%1\"").arg(name);
            return false;
        },
        error);
    // change has already replaced list, so a later reread compares against a list without this
    // name and does not emit it again.
    if (removed)
        emit revoked({name});
    return removed;
}

bool ClientRegistry::change(const std::function<bool(QList<Client> &, QString &)> &edit, QString &error)
{
    if (filePath.isEmpty())
        filePath = QFileInfo(fileName).absoluteFilePath();
    // The lock file sits beside the list as "<path>.lock". It is released when lock leaves scope
    // on any return.
    QLockFile lock(filePath + QStringLiteral(".lock"));
    if (!lock.tryLock(LockWaitMs)) {
        error = tr("the client list %1 is held by another program; try again").arg(filePath);
        return false;
    }
    QList<Client> clients;
    // The steps short-circuit: a file that reads as damaged is never edited or written over. error
    // holds the message of whichever step failed.
    if (!read(clients, error) || !edit(clients, error) || !write(clients, error))
        return false;
    list = clients;
    damaged.clear();
    // Restamping after its own write keeps catchUp from taking that write for another program's
    // change.
    loadedStamp = stamp();
    return true;
}

bool ClientRegistry::read(QList<Client> &clients, QString &error) const
{
    QFile file(filePath);
    if (!file.exists())
        return true;
    const QString damage = tr("the client list %1 is damaged (%2); it is left as it is until it is fixed or removed");
    if (!file.open(QIODevice::ReadOnly)) {
        error = damage.arg(filePath, file.errorString());
        return false;
    }
    if (file.size() > MaxFileSize) {
        error = damage.arg(filePath, tr("larger than %1 KiB").arg(MaxFileSize / 1024));
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject() || !doc.object().value(ClientsKey).isArray()) {
        // A null document means the JSON did not parse. Valid JSON of the wrong shape is reported
        // as having no clients list.
        error = damage.arg(filePath, doc.isNull() ? parseError.errorString() : tr("no \"clients\" list"));
        return false;
    }
    for (const QJsonValue &value : doc.object().value(ClientsKey).toArray()) {
        Client client;
        if (!readClient(value, client)) {
            error = damage.arg(filePath, tr("an entry is not a client: %1")
                                             .arg(QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)).left(80)));
            return false;
        }
        if (std::any_of(clients.cbegin(), clients.cend(), [&client](const Client &c) { return c.name == client.name; })) {
            error = damage.arg(filePath, tr("the name \"%1\" is there twice").arg(client.name));
            return false;
        }
        clients << client;
    }
    // This runs only after every entry has read well.
    AccessToken::keepOwnerOnly(file);
    return true;
}

bool ClientRegistry::readClient(const QJsonValue &value, Client &client)
{
    const QJsonObject o = value.toObject();
    // level serves only the parse check; the role is kept as text.
    AccessRole::Level level = AccessRole::Operator;
    client.name = o.value(QStringLiteral("name")).toString();
    client.role = o.value(QStringLiteral("role")).toString();
    client.tokenHash = o.value(QStringLiteral("tokenSha256")).toString().toLatin1();
    client.made = QDateTime::fromString(o.value(QStringLiteral("made")).toString(), Qt::ISODate);
    // Exactly 64 lower-case hexadecimal digits, matching what hashOf produces. Upper-case hashes
    // are rejected.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{%1}$").arg(HashLength));
    return isValidName(client.name) && AccessRole::parse(client.role, level)
           && hex.match(QString::fromLatin1(client.tokenHash)).hasMatch() && client.made.isValid();
}

bool ClientRegistry::write(const QList<Client> &clients, QString &error) const
{
    QJsonArray entries;
    for (const Client &client : clients)
        entries << toObject(client);
    // QSaveFile writes to a temporary file and replaces the list on commit, so a failure leaves
    // the old file whole.
    QSaveFile file(filePath);
    // Owner-only before anything is written into it.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(QJsonDocument(QJsonObject{{ClientsKey, entries}}).toJson()) < 0 || !file.commit()) {
        error = tr("the client list %1 could not be written: %2").arg(filePath, file.errorString());
        return false;
    }
    return true;
}

bool ClientRegistry::isValidName(const QString &name)
{
    // trimmed() catches a blank at either end, so " bob" fails. size() counts UTF-16 units.
    if (name.isEmpty() || name.size() > NameMaxLength || name.trimmed() != name)
        return false;
    return std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.isPrint(); });
}

QByteArray ClientRegistry::hashOf(const QByteArray &token)
{
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex();
}
