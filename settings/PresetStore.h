#pragma once

#include "Preset.h"
#include "PresetJson.h"

#include <QList>
#include <QSaveFile>
#include <QString>

// The operator's presets, kept in presets.json in the working directory and shared by the panel
// and matrixctl. Every change reads the file again first, so changes made meanwhile by the other
// program are kept, and is written whole and atomically (a new file renamed over the old one): a
// failed write leaves the file and the list as they were. A file that cannot be read, or is not a
// list of presets, is set aside under a dated name and never overwritten; a file holding entries or
// keys this program cannot read is copied aside before it is first rewritten. A change holds
// presets.json.lock from its read to its write, so two programs changing the file at once both
// keep what the other did; a change that would make the file larger than it may be read is refused.
class PresetStore
{
public:
    static const char *const FileName;
    // A presets file is a few kilobytes; anything far larger is not one and is not read.
    static constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

    enum class Error { None, NoSuchPreset, NameTaken, BadName, NothingHeld, OutOfRange, FileStuck, WriteFailed, TooLarge, Locked };

    explicit PresetStore(const QString &fileName = QString::fromLatin1(FileName));

    // Reads the file (a missing one is an empty list).
    void load();
    const QList<Preset> &presets() const { return list; }
    // The preset of that name, or nullptr.
    const Preset *find(const QString &name) const;

    // What the last load could not use: entries skipped, and where a damaged file was set aside.
    const QList<PresetJson::Skipped> &skipped() const { return skippedEntries; }
    QString keptAsideAs() const { return damagedCopy; }
    // Where the last change copied a file with unread entries before rewriting it.
    QString copiedAsideAs() const { return lossyCopy; }

    // Adds the preset, or replaces the one of the same name.
    bool put(const Preset &preset);
    bool rename(const QString &from, const QString &to);
    bool remove(const QString &name);
    // Why the last change was refused or not written; the system's wording of a failed write (or
    // of the lock that could not be taken).
    Error error() const { return lastError; }
    QString systemError() const { return writeError; }
    // The key of the value the device cannot hold (OutOfRange).
    QString badKey() const { return outOfRange; }

    static bool isValidName(const QString &name);

private:
    bool readFile(QByteArray &bytes);
    void setAside();
    // Takes the lock, reads the file again and applies the edit, which returns false (having set
    // the error) to change nothing; writes the result.
    template <typename Edit> bool change(Edit edit);
    bool write(const QList<Preset> &presets);
    bool reachedTheDisk(QSaveFile &file);
    bool copyLossyFile();
    bool fail(Error error);
    int indexOf(const QString &name) const;

    QString path;
    QList<Preset> list;
    QList<PresetJson::Skipped> skippedEntries;
    QString damagedCopy;
    QString lossyCopy;
    bool lossy = false;   // the file on disk holds what writing the list back would drop
    bool stuck = false;   // the file could not be read nor set aside: it must not be overwritten
    Error lastError = Error::None;
    QString writeError;
    QString outOfRange;
};
