#pragma once

#include <QString>

// The program-wide record of the settings the panels consult. Built once from the INI files on
// first use; afterwards only the language switch, the matrix-ID entry, the switcher panel and the
// connection panel change it, and each writes the same value through SettingsStore.
struct SettingsSnapshot
{
    QString port;
    QString baud;
    QString ipAdd;
    QString netPort;
    int langType = 0;
    int id = 1;
    int connectType = 0;
    int audio = 0;
    int type = 0;

    // Reads every value through SettingsStore and applies the fallbacks (never written back).
    static SettingsSnapshot fromStore();
};

// The one snapshot of the process, built on the first call.
SettingsSnapshot &settingsSnapshot();
