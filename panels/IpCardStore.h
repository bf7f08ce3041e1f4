#pragma once

#include "IpCardInfo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

// Keeps the list of network cards in the JSON file "ipmanager" of the working directory: loads it
// when made, writes it whenever the list given to it changes (so that a killed program loses
// nothing) and once more when destroyed. Members of the file's top-level object other than
// "items" are written back unchanged. A file that cannot be read or is not a card list is never
// overwritten: it is renamed aside (ipmanager.damaged-<date>-<time>) and the list starts empty; if
// even that fails, the file is left alone and nothing is saved over it. A save holds ipmanager.lock
// and reads the file again first, so members another program added meanwhile are kept.
class IpCardStore
{
public:
    // What loading found.
    enum class FileState {
        Read,      // a card list (or an empty file)
        Missing,   // no file yet: the first save creates it
        SetAside,  // unreadable or damaged, renamed to setAsidePath()
        LeftAlone, // unreadable or damaged and could not be renamed: never saved over
    };

    IpCardStore();
    ~IpCardStore();
    IpCardStore(const IpCardStore &) = delete;
    IpCardStore &operator=(const IpCardStore &) = delete;

    QList<IpCardInfo> &items() { return cards; }
    // Takes the list and writes the file when it differs from what was written; false (with
    // errorString()) when the file could not be written.
    bool setItems(const QList<IpCardInfo> &list);
    QString errorString() const { return lastError; }

    FileState fileState() const { return state; }
    QString setAsidePath() const { return asidePath; }

    static const char *const FileName;
    // Above this size a file is no card list this program wrote: it is set aside unread.
    static constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

private:
    void load();
    // False when the file holds no card list (cards and the other members are taken as far as
    // they go).
    bool parse(const QByteArray &content);
    void setAside();
    void takeOtherMembers();
    bool save();

    QList<IpCardInfo> cards;
    QString filePath; // named once; the file is read with QFile and replaced through QSaveFile
    QJsonDocument document;
    QJsonObject topLevel;
    FileState state = FileState::Missing;
    QString asidePath;
    QString lastError;
};
