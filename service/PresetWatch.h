#pragma once

#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QTimer>

// The presets as presets.json holds them, told to every client whenever they change: saved,
// renamed or deleted through this service, or written by another program (matrixctl on its own
// link, the panel's dialog, an editor). The file is only read here, never set aside or rewritten:
// a file caught half written, or unreadable, changes nothing until it reads again.
class PresetWatch : public QObject
{
    Q_OBJECT

public:
    explicit PresetWatch(const QString &fileName, QObject *parent = nullptr);

    // The presets last read, as the control protocol lists them.
    QJsonArray presets() const { return last; }
    // A client changed the presets through this service: told at once, as its change.
    void noteChange(const QString &origin);

    // How long the file must be quiet before it is read after a change made elsewhere.
    static constexpr int SettleMs = 50;

signals:
    void presetsChanged(QJsonArray presets, QString origin);

private:
    void watch();
    void reread(const QString &origin);

    QString path;
    QFileSystemWatcher watcher;
    QTimer settle;
    QJsonArray last;
};
