/*
 * Reads and writes single keys of the two INI files, opening a fresh QSettings for each call.
 * Getters convert through QVariant and pass a per-key value to use when the key is absent. Setters
 * go through writeKey, which syncs at once. If the sync fails, writeKey puts the previous value
 * back, so a getter never sees an unsaved value.
 */
#include "SettingsStore.h"

#include <QSettings>
#include <QVariant>

const char *const SettingsStore::AppConfigFile = "AppConfig.ini";
const char *const SettingsStore::UserDataFile = "UserData.ini";

namespace {

// QSettings opens the file by its relative name, so the current directory chooses which file is
// read.
QVariant readKey(const char *file, const char *key, const QVariant &absent = QVariant())
{
    QSettings settings(QString::fromLatin1(file), QSettings::IniFormat);
    return settings.value(QString::fromLatin1(key), absent);
}

// Text that is not a number reads as 0, as QVariant's own conversion does.
int readInt(const char *file, const char *key, const QVariant &absent = QVariant())
{
    return readKey(file, key, absent).toInt();
}

QString readText(const char *file, const char *key)
{
    return readKey(file, key).toString();
}

void writeKey(const char *file, const char *key, const QVariant &value)
{
    QSettings settings(QString::fromLatin1(file), QSettings::IniFormat);
    const QString name = QString::fromLatin1(key);
    // The old value is taken before the write so it can be restored if the sync fails.
    const QVariant before = settings.value(name);
    settings.setValue(name, value);
    settings.sync(); // on disk before the setter returns
    // Any status other than NoError counts as failure, whether access or format.
    if (settings.status() == QSettings::NoError)
        return;
    // The file cannot be written: the value is lost silently. QSettings would otherwise keep it
    // pending in its process-wide cache and hand it to the next getter as if it were stored.
    if (before.isValid())
        settings.setValue(name, before);
    else
        settings.remove(name);
}

} // namespace

int SettingsStore::getLangType() { return readInt(AppConfigFile, "langType"); }
// isValid tells an absent key from a stored 0, which getLangType cannot, since both read as 0.
bool SettingsStore::hasLangType() { return readKey(AppConfigFile, "langType").isValid(); }
int SettingsStore::getType() { return readInt(AppConfigFile, "type"); }
// -1 marks an absent ID, because 0 could be a stored value.
int SettingsStore::getMatrixId() { return readInt(UserDataFile, "id", -1); }
int SettingsStore::getAudio() { return readInt(UserDataFile, "audio"); }
QString SettingsStore::getPort() { return readText(UserDataFile, "Port"); }
QString SettingsStore::getBaud() { return readText(UserDataFile, "Baud"); }
int SettingsStore::getConnectType() { return readInt(UserDataFile, "ConnectType"); }
QString SettingsStore::getIPAdd() { return readText(UserDataFile, "IPAdd"); }
QString SettingsStore::getNetPort() { return readText(UserDataFile, "NetPort"); }
QString SettingsStore::getAboutCode() { return readText(AppConfigFile, "aboutCode"); }
// Absent means on; an unparsable value follows QVariant's toBool.
bool SettingsStore::getAutoReconnect() { return readKey(AppConfigFile, "autoReconnect", true).toBool(); }
bool SettingsStore::getRemoteControl() { return readKey(AppConfigFile, "remoteControl", false).toBool(); }
bool SettingsStore::getPollRoutes() { return readKey(AppConfigFile, "pollRoutes", false).toBool(); }
QString SettingsStore::getRemoteListen() { return readKey(AppConfigFile, "remoteListen", QStringLiteral("127.0.0.1")).toString(); }

QString SettingsStore::getRemoteAllow() { return readKey(AppConfigFile, "remoteAllow", QString()).toString(); }

int SettingsStore::getRemotePort(const char *key, int fallback)
{
    bool ok = false;
    // toInt sets ok to false for text that is not a number. Such text, or a number outside 0 to
    // 65535, gives the fallback: for example, "70000" returns the fallback.
    const int port = readKey(AppConfigFile, key, fallback).toInt(&ok);
    return ok && port >= 0 && port <= 65535 ? port : fallback;
}
int SettingsStore::getConsoleHeight() { return readInt(AppConfigFile, "consoleHeight", 0); }

void SettingsStore::setLangType(int value) { writeKey(AppConfigFile, "langType", value); }
void SettingsStore::setMatrixId(int value) { writeKey(UserDataFile, "id", value); }
void SettingsStore::setAudio(int value) { writeKey(UserDataFile, "audio", value); }
void SettingsStore::setPort(const QString &value) { writeKey(UserDataFile, "Port", value); }
void SettingsStore::setBaud(const QString &value) { writeKey(UserDataFile, "Baud", value); }
void SettingsStore::setAutoReconnect(bool on) { writeKey(AppConfigFile, "autoReconnect", on); }
void SettingsStore::setRemoteControl(bool on) { writeKey(AppConfigFile, "remoteControl", on); }
void SettingsStore::setPollRoutes(bool on) { writeKey(AppConfigFile, "pollRoutes", on); }
void SettingsStore::setConsoleHeight(int pixels) { writeKey(AppConfigFile, "consoleHeight", pixels); }
