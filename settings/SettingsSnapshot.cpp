/*
 * Builds the process-wide settings record once from SettingsStore, putting fallbacks in place of
 * empty or absent values.
 */
#include "SettingsSnapshot.h"

#include "DeviceFacts.h"
#include "SettingsStore.h"

namespace {

QString orDefault(const QString &value, const char *fallback)
{
    // QString compares by content, so a stored empty text also takes the fallback.
    return value == QString() ? QString::fromLatin1(fallback) : value;
}

} // namespace

SettingsSnapshot SettingsSnapshot::fromStore()
{
    SettingsSnapshot s;
    s.port = orDefault(SettingsStore::getPort(), "COM1");
    s.baud = orDefault(SettingsStore::getBaud(), DeviceFacts::DefaultBaud);
    s.langType = SettingsStore::getLangType();
    const int storedId = SettingsStore::getMatrixId();
    // getMatrixId returns -1 for an absent key, which becomes ID 1.
    s.id = storedId == -1 ? 1 : storedId;
    s.ipAdd = orDefault(SettingsStore::getIPAdd(), "192.168.1.168");
    s.netPort = orDefault(SettingsStore::getNetPort(), DeviceFacts::DefaultNetPort);
    s.connectType = SettingsStore::getConnectType();
    s.audio = SettingsStore::getAudio();
    s.type = SettingsStore::getType();
    return s;
}

SettingsSnapshot &settingsSnapshot()
{
    // The static local is built on the first call only, and every later call returns the same
    // object.
    static SettingsSnapshot snapshot = SettingsSnapshot::fromStore();
    return snapshot;
}
