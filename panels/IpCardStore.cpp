#include "IpCardStore.h"

#include "settings/LogCategory.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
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

void IpCardStore::setItems(const QList<IpCardInfo> &list)
{
    if (&list != &cards)
        cards = list;
}

// A missing or unreadable file, or one that is not a JSON object with an "items" array, gives an
// empty list.
void IpCardStore::load()
{
    QFile file(filePath);
    QByteArray content;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        content = file.readAll();
    file.close();

    document = QJsonDocument::fromJson(content);
    topLevel = document.object();
    const QJsonArray items = topLevel.value(ItemsKey).toArray();
    for (const QJsonValue &item : items)
        cards.append(cardFromJson(item.toObject()));
}

// The new content goes to a temporary file that replaces the card file only once it is complete,
// so a crash or a full disk during the save leaves the previous list in place.
void IpCardStore::save()
{
    topLevel.remove(ItemsKey);
    QJsonArray items;
    for (int i = 0; i < cards.size(); ++i)
        items.insert(i, cardToJson(cards.at(i)));
    topLevel.insert(ItemsKey, items);
    document.setObject(topLevel);

    const QByteArray content = document.toJson(QJsonDocument::Compact);
    QSaveFile file(filePath);
    // A short write (a full disk) may surface only when the buffer is flushed, and commit() would
    // not notice it there: flush first and keep the old file on any shortfall.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(content) != content.size()
        || !file.flush() || !file.commit())
        qCDebug(lcMatrix) << "can't save the card list" << filePath << file.errorString();
}
