/*
 * Holds and converts the simulated network card's settings. defaults supplies the starting values,
 * and queryReply packs the fields into a fixed-size reply. applySetting parses a setting text into
 * address, mask and gateway, and describe formats all five fields for the log. applySetting
 * changes nothing unless all twelve numbers parse.
 */
#include "NetCard.h"

#include <QList>
#include <QStringList>

namespace {

constexpr int SettingNumbers = 12;
constexpr int NumbersPerAddress = 4;
constexpr int MaxNumber = 255;
constexpr int MaxDigits = 3;

// A number of the setting, or -1 when the part is not one.
int settingNumber(const QByteArray &part)
{
    // At most three digits, so "0001" is refused even though its value fits. "256" passes the
    // digit test and fails the range check.
    if (part.isEmpty() || part.size() > MaxDigits)
        return -1;
    for (const char c : part) {
        if (c < '0' || c > '9')
            return -1;
    }
    const int value = part.toInt();
    return value <= MaxNumber ? value : -1;
}

} // namespace

NetCard NetCard::defaults()
{
    NetCard card;
    card.ip = QStringLiteral("192.168.1.168");
    card.port = DefaultPort;
    card.subnet = QStringLiteral("255.255.255.0");
    card.gateway = QStringLiteral("192.168.1.1");
    // A locally administered address, so it cannot clash with a maker's.
    card.mac = QStringLiteral("02:4D:53:00:1A:90");
    return card;
}

QByteArray NetCard::queryReply() const
{
    const QString fields = QStringList{ip, QString::number(port), subnet, gateway, mac}.join(QLatin1Char(','));
    // With truncation on, leftJustified pads short text with zero bytes and cuts longer text, so
    // the reply is exactly QueryReplySize bytes either way.
    return (QByteArrayLiteral("HNW") + fields.toLatin1()).leftJustified(QueryReplySize, '\0', true);
}

bool NetCard::applySetting(const QByteArray &setting)
{
    // A trailing or doubled dot yields an empty part, which settingNumber refuses.
    const QList<QByteArray> parts = setting.split('.');
    if (parts.size() != SettingNumbers)
        return false;
    QStringList numbers;
    for (const QByteArray &part : parts) {
        const int value = settingNumber(part);
        if (value < 0)
            return false;
        // Numbers are rewritten from their values, so "010" is stored as 10.
        numbers << QString::number(value);
    }
    const auto address = [&numbers](int index) {
        return numbers.mid(index * NumbersPerAddress, NumbersPerAddress).join(QLatin1Char('.'));
    };
    // Numbers 0 to 3 form the address, 4 to 7 the mask and 8 to 11 the gateway. Port and MAC are
    // not part of the setting.
    ip = address(0);
    subnet = address(1);
    gateway = address(2);
    return true;
}

QString NetCard::describe() const
{
    return QStringLiteral("address %1, port %2, mask %3, gateway %4, MAC %5")
        .arg(ip)
        .arg(port)
        .arg(subnet, gateway, mac);
}
