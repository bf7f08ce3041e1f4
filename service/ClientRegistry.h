#pragma once

#include "AccessRole.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QFileSystemWatcher;
class QJsonValue;

// The clients the service knows by name: clients.json in the working folder (mode 0600), each a
// name, a role, the SHA-256 of its token and when it was made. A token is shown once, when its
// client is made, and kept nowhere. Another program (matrixd --add-client, --revoke) may change
// the file while the service runs: the service reads it again and names the clients it lost. A
// file that cannot be read as a client list is damaged: it is left as it is, no client of it is
// known, and nothing is written over it until it is fixed.
class ClientRegistry : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *DefaultFileName = "clients.json";
    static constexpr int NameMaxLength = 40;

    struct Client
    {
        QString name;
        QString role;
        QByteArray tokenHash; // SHA-256, lower-case hexadecimal
        QDateTime made;
    };

    // fileName is taken relative to the working folder as it is when the list is loaded.
    explicit ClientRegistry(const QString &fileName = QString::fromLatin1(DefaultFileName), QObject *parent = nullptr);

    // Reads the file (none is an empty list); false when it is damaged (damage() says why).
    bool load();
    // From now on, reads the file again whenever another program changes it.
    void follow();
    QString path() const { return filePath; }
    // Why the file cannot be used; empty while it can.
    QString damage() const { return damaged; }
    QList<Client> clients() const { return list; }
    // The client whose token this is; its hash is compared with each, in constant time.
    std::optional<Client> find(const QByteArray &token) const;
    // Reads the file again now when another program changed it since.
    void catchUp();

    // Makes a client with a new token, given back in token; false with error when the name is bad
    // or taken, or the file damaged or not written.
    bool add(const QString &name, AccessRole::Level role, QByteArray &token, QString &error);
    bool revoke(const QString &name, QString &error);

    // 1 to NameMaxLength printable characters, no blank at either end.
    static bool isValidName(const QString &name);
    static QByteArray hashOf(const QByteArray &token);

signals:
    // Clients gone from the list, or given a new token, since it was last read.
    void revoked(const QStringList &names);

private:
    bool read(QList<Client> &clients, QString &error) const;
    static bool readClient(const QJsonValue &value, Client &client);
    bool write(const QList<Client> &clients, QString &error) const;
    // Runs change on the list as the file holds it now, under a lock other programs respect.
    bool change(const std::function<bool(QList<Client> &, QString &)> &edit, QString &error);
    void reread();
    int indexOf(const QString &name) const;
    QString stamp() const;

    QString fileName;
    QString filePath;
    QList<Client> list;
    QString damaged;
    QString loadedStamp; // the file's size and times when it was read
    QFileSystemWatcher *watcher = nullptr;
};
