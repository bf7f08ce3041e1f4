#pragma once

#include <QString>

// One key per call: every getter re-reads its INI file and every setter writes and syncs at once,
// so a value that a setter stored is what the next getter returns. Files resolve against the
// current working directory at the moment of the call.
class SettingsStore
{
public:
    static const char *const AppConfigFile;
    static const char *const UserDataFile;

    static int getLangType();
    // Whether a language was ever chosen (stored) in AppConfig.ini.
    static bool hasLangType();
    static int getType();
    static int getMatrixId();
    static int getAudio();
    static QString getPort();
    static QString getBaud();
    static int getConnectType();
    static QString getIPAdd();
    static QString getNetPort();
    // The about dialog's access code. It has no setter: the installation provisions it, and
    // without it nothing unlocks the notice.
    static QString getAboutCode();
    // Whether a lost link is opened again in the background; on unless the operator turned it off.
    static bool getAutoReconnect();
    // The panel serves remote controllers (off by default), and reads the routes back while idle.
    static bool getRemoteControl();
    static bool getPollRoutes();
    // Where the panel's remote control listens (the address, a port by its key), for integrators.
    static QString getRemoteListen();
    static int getRemotePort(const char *key, int fallback);
    // The networks whose Videohub clients may change the matrix, "CIDR[,CIDR…]" as written;
    // empty when not set.
    static QString getRemoteAllow();
    // The console's height as the operator last dragged it; 0 when never chosen.
    static int getConsoleHeight();

    static void setLangType(int value);
    static void setMatrixId(int value);
    static void setAudio(int value);
    static void setPort(const QString &value);
    static void setBaud(const QString &value);
    static void setAutoReconnect(bool on);
    static void setRemoteControl(bool on);
    static void setPollRoutes(bool on);
    static void setConsoleHeight(int pixels);
};
