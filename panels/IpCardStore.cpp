#include "IpCardStore.h"

#include <QCoreApplication>

#include "settings/AsideName.h"
#include "settings/FileLock.h"
#include "settings/LogCategory.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonParseError>
#include <QSaveFile>

const char *const IpCardStore::FileName = "ipmanager";

namespace {

const QString ItemsKey = QStringLiteral("items");
const QString IpKey = QStringLiteral("ip");
const QString PortKey = QStringLiteral("port");
const QString SubnetKey = QStringLiteral("subnet");
const QString GatewayKey = QStringLiteral("gateway");
const QString MacKey = QStringLiteral("mac");
const QString AliasKey = QStringLiteral("alias");

// A member that is absent or not a JSON string reads as empty: the defaults never survive loading.
IpCardInfo cardFromJson(const QJsonObject &object)
{
    IpCardInfo card;
    card.ip = object.value(IpKey).toString();
    card.port = object.value(PortKey).toString();
    card.subnet = object.value(SubnetKey).toString();
    card.gateway = object.value(GatewayKey).toString();
    card.mac = object.value(MacKey).toString();
    card.alias = object.value(AliasKey).toString();
    return card;
}

QJsonObject cardToJson(const IpCardInfo &card)
{
    QJsonObject object;
    object.insert(IpKey, card.ip);
    object.insert(PortKey, card.port);
    object.insert(SubnetKey, card.subnet);
    object.insert(GatewayKey, card.gateway);
    object.insert(MacKey, card.mac);
    object.insert(AliasKey, card.alias);
    return object;
}

} // namespace

IpCardStore::IpCardStore()
{
    const QString dir = QDir::currentPath();
    qCDebug(lcMatrix) << "currentPath" << dir;
    filePath = dir + QLatin1Char('/') + QLatin1String(FileName);
    load();
}

IpCardStore::~IpCardStore()
{
    save();
}

bool IpCardStore::setItems(const QList<IpCardInfo> &list)
{
    if (&list != &cards && list == cards)
        return true;
    if (&list != &cards)
        cards = list;
    return save();
}

// A missing or empty file gives an empty list; one that cannot be read or holds no card list is
// set aside, never overwritten.
void IpCardStore::load()
{
    QFile file(filePath);
    if (!file.exists()) {
        state = FileState::Missing;
        return;
    }
    if (file.size() > MaxFileBytes || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCDebug(lcMatrix) << "can't read the card list" << filePath << file.errorString() << file.size();
        setAside();
        return;
    }
    const QByteArray content = file.readAll();
    const bool readWhole = file.error() == QFileDevice::NoError;
    file.close();
    if (!readWhole || !parse(content)) {
        setAside();
        return;
    }
    state = FileState::Read;
}

bool IpCardStore::parse(const QByteArray &content)
{
    if (content.isEmpty())
        return true;
    QJsonParseError error;
    document = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCDebug(lcMatrix) << "the card list is no JSON object:" << error.errorString() << "at" << error.offset;
        return false;
    }
    topLevel = document.object();
    const QJsonValue items = topLevel.value(ItemsKey);
    if (items.isUndefined())
        return true;
    if (!items.isArray()) {
        qCDebug(lcMatrix) << "the card list's items are no array";
        return false;
    }
    for (const QJsonValue &item : items.toArray())
        cards.append(cardFromJson(item.toObject()));
    return true;
}

void IpCardStore::setAside()
{
    cards.clear();
    const QString name = AsideName::next(filePath, QStringLiteral("damaged"));
    if (!name.isEmpty() && QFile::rename(filePath, name)) {
        state = FileState::SetAside;
        asidePath = name;
        qCDebug(lcMatrix) << "the unusable card list was kept as" << name;
        return;
    }
    state = FileState::LeftAlone;
    qCDebug(lcMatrix) << "the unusable card list could not be set aside; it will not be saved over" << filePath;
}

// Under the lock: what another program added to the file's top level since it was loaded is kept.
void IpCardStore::takeOtherMembers()
{
    QFile file(filePath);
    if (file.size() > MaxFileBytes || !file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument now = QJsonDocument::fromJson(file.readAll());
    if (now.isObject())
        topLevel = now.object();
}

// The new content goes to a temporary file that replaces the card file only once it is complete,
// so a crash or a full disk during the save leaves the previous list in place. In a folder where
// only the card file itself may be written, it is written in place instead.
bool IpCardStore::save()
{
    if (state == FileState::LeftAlone) {
        qCDebug(lcMatrix) << "not saving the card list over the unreadable" << filePath;
        lastError = QCoreApplication::translate("IpCardStore", "the file could not be read and is kept as it is");
        return false;
    }
    FileLock lock(filePath);
    if (!lock.acquire()) // the list is the operator's: written all the same, after the wait
        qCDebug(lcMatrix) << "the card list is saved without its lock:" << lock.failure();
    takeOtherMembers();
    topLevel.remove(ItemsKey);
    QJsonArray items;
    for (int i = 0; i < cards.size(); ++i)
        items.insert(i, cardToJson(cards.at(i)));
    topLevel.insert(ItemsKey, items);
    document.setObject(topLevel);

    const QByteArray content = document.toJson(QJsonDocument::Compact);
    QSaveFile file(filePath);
    file.setDirectWriteFallback(true);
    // A short write (a full disk) may surface only when the buffer is flushed, and commit() would
    // not notice it there: flush first and keep the old file on any shortfall.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(content) != content.size()
        || !file.flush() || !file.commit()) {
        qCDebug(lcMatrix) << "can't save the card list" << filePath << file.errorString();
        lastError = file.errorString();
        return false;
    }
    return true;
}
