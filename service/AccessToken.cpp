/*
 * Keeps the web token in a file of its own. loadOrCreate() either reads an existing file through
 * load(), which checks the token's shape and then tightens the file's mode with keepOwnerOnly(),
 * or has create() make a new owner-only file and write a fresh token from generate() into it.
 * matches() is the comparison that checks a shown token against one held.
 */
#include "AccessToken.h"

#include "ServiceLog.h"

#include <QFile>
#include <QObject>
#include <QRandomGenerator>

namespace {

constexpr int TokenBytes = 24;  // 192 bits, 32 characters in base64url
constexpr int MinTokenLength = 16;
constexpr qint64 MaxTokenFileSize = 4096;
constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions OthersRights = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                  | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// The usual octal form, 0644, of the owner's, the group's and the others' bits.
QString modeText(QFileDevice::Permissions permissions)
{
    const int bits = int(permissions);
    // Qt keeps the owner's, the group's and the others' three bits at shifts 12, 4 and 0, so
    // ReadOwner|WriteOwner gives "0600".
    return QStringLiteral("0%1%2%3").arg((bits >> 12) & 7).arg((bits >> 4) & 7).arg(bits & 7);
}

} // namespace

bool AccessToken::loadOrCreate(const QString &path, QByteArray &token, QString &error)
{
    return QFile::exists(path) ? load(path, token, error) : create(path, token, error);
}

QByteArray AccessToken::generate()
{
    QByteArray bytes(TokenBytes, Qt::Uninitialized);
    // Fills 24 / 4 = 6 words of 32 bits, exactly the buffer; TokenBytes must stay a multiple of
    // four.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), TokenBytes / int(sizeof(quint32)));
    // The 24 bytes become 32 base64url characters, with no padding and no whitespace, so load()
    // accepts the token it will later read back.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

bool AccessToken::matches(const QByteArray &expected, const QByteArray &given)
{
    // An empty expected token never matches, so an unset web token cannot be met by an empty one.
    // A length mismatch returns at once, which tells only the length.
    if (expected.isEmpty() || expected.size() != given.size())
        return false;
    unsigned char difference = 0;
    for (int k = 0; k < expected.size(); ++k)
        difference |= static_cast<unsigned char>(expected.at(k) ^ given.at(k));
    return difference == 0;
}

bool AccessToken::load(const QString &path, QByteArray &token, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QObject::tr("the token file %1 cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    // trimmed() drops the newline that create() writes; a newline or space still left inside means
    // the file is not one token and is refused.
    token = file.read(MaxTokenFileSize).trimmed();
    if (token.size() < MinTokenLength || token.contains('\n') || token.contains(' ')) {
        error = QObject::tr("the token file %1 holds no token (one line of at least %2 characters); it is left as it is")
                    .arg(path)
                    .arg(MinTokenLength);
        return false;
    }
    // The mode is tightened only once the file holds a valid token.
    keepOwnerOnly(file);
    return true;
}

// A file others can read (copied, or restored from a backup) is made owner-only again.
void AccessToken::keepOwnerOnly(QFile &file)
{
    const QFileDevice::Permissions permissions = file.permissions();
    if (!(permissions & OthersRights))
        return;
    const QString found = QStringLiteral("the token file %1 was open to others (mode %2)").arg(file.fileName(), modeText(permissions));
    if (file.setPermissions(OwnerOnly))
        qCWarning(lcService).noquote() << found << "and is made owner-only (0600)";
    else
        qCWarning(lcService).noquote() << found << "and could not be made owner-only:" << file.errorString();
}

bool AccessToken::create(const QString &path, QByteArray &token, QString &error)
{
    QFile file(path);
    // Owner-only before the secret is written into it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !file.setPermissions(OwnerOnly)) {
        error = QObject::tr("the token file %1 cannot be made: %2").arg(path, file.errorString());
        return false;
    }
    token = generate();
    if (file.write(token + '\n') != token.size() + 1 || !file.flush()) {
        error = QObject::tr("the token file %1 could not be written: %2").arg(path, file.errorString());
        // A partly written file is removed, so the next start makes it anew instead of rejecting a
        // short token.
        file.remove();
        return false;
    }
    return true;
}
