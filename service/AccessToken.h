#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// The secret a web client shows when it reaches the service off the loopback address. It lives in
// a file of its own (mode 0600) so that the operator can hand it to a tablet and keep it across
// restarts.
class AccessToken
{
public:
    static constexpr const char *DefaultFileName = "web-token";

    // Reads the token from path, or makes a new one there when the file does not exist. A file
    // that exists but cannot be read, or holds no token, is left as it is and is an error; one
    // that others may read is made owner-only, with a warning.
    static bool loadOrCreate(const QString &path, QByteArray &token, QString &error);
    static QByteArray generate();
    // Compares in time independent of where the first difference is.
    static bool matches(const QByteArray &expected, const QByteArray &given);
    // A secret's file that others may read (copied, restored from a backup) is made owner-only.
    static void keepOwnerOnly(QFile &file);

private:
    static bool load(const QString &path, QByteArray &token, QString &error);
    static bool create(const QString &path, QByteArray &token, QString &error);
};
