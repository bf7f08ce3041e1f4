#include "PresetWatch.h"

#include "settings/PresetJson.h"
#include "settings/PresetStore.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The file's presets, or nothing when it cannot be read as a list of presets.
bool readPresets(const QString &path, QJsonArray &presets)
{
    QFile file(path);
    if (!file.exists()) {
        presets = QJsonArray();
        return true;
    }
    if (file.size() > PresetStore::MaxFileSize || !file.open(QIODevice::ReadOnly))
        return false;
    const PresetJson::Decoded decoded = PresetJson::decode(file.readAll());
    if (!decoded.readable)
        return false;
    presets = QJsonArray();
    for (const Preset &preset : decoded.presets)
        presets << PresetJson::toObject(preset);
    return true;
}

} // namespace

PresetWatch::PresetWatch(const QString &fileName, QObject *parent)
    : QObject(parent), path(QFileInfo(fileName).absoluteFilePath())
{
    settle.setSingleShot(true);
    settle.setInterval(SettleMs);
    connect(&settle, &QTimer::timeout, this, [this] { reread(QString()); });
    // The folder, since a saved file replaces the old one under the same name.
    connect(&watcher, &QFileSystemWatcher::directoryChanged, &settle, qOverload<>(&QTimer::start));
    connect(&watcher, &QFileSystemWatcher::fileChanged, &settle, qOverload<>(&QTimer::start));
    watch();
    readPresets(path, last);
}

void PresetWatch::noteChange(const QString &origin)
{
    reread(origin);
}

void PresetWatch::watch()
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!watcher.directories().contains(folder))
        watcher.addPath(folder);
    if (QFileInfo::exists(path) && !watcher.files().contains(path))
        watcher.addPath(path);
}

void PresetWatch::reread(const QString &origin)
{
    watch(); // a replaced file is watched anew
    QJsonArray now;
    if (!readPresets(path, now) || now == last)
        return;
    last = now;
    emit presetsChanged(last, origin);
}
