#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// One panel per working directory: each panel writes its settings, aliases and card list from its
// own memory, so a second one in the same folder would undo what the first did. The panel holds
// a lock file in the folder for as long as it runs (a panel that died leaves a lock the next start
// takes over), and listens on a local socket named after the folder, through which a second start
// brings the running window forward before it gives up.
class WorkDirLock : public QObject
{
    Q_OBJECT

public:
    static const char *const FileName;
    static constexpr int ExitCode = 1; // as any start that cannot go on
    static constexpr int PokeWaitMs = 1000;

    explicit WorkDirLock(QObject *parent = nullptr);

    // Takes the working directory. False when another panel holds it; that panel has then been
    // asked to bring its window forward. A folder where no lock can be made (read-only) is taken
    // without one: nothing can be written there to be undone.
    bool acquire();
    // Says on standard error, and in a message box where there is a display, which folder is in
    // use; returns the exit code.
    int refuseStart() const;
    // Brings the window forward whenever another start in this folder asks.
    void bringForwardOnRequest(QWidget *window);

    // The local socket's name for a folder: the same for every spelling of the path.
    static QString serverName(const QString &folder);

private slots:
    void onRequest();

private:
    bool pokeTheOtherPanel() const;

    QString folder;
    QLockFile lock;
    QLocalServer server;
    QPointer<QWidget> window;
    bool othersWindowRaised = false;
};
