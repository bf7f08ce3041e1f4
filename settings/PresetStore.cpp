/*
 * Keeps the in-memory preset list in step with presets.json. load reads and decodes the file, or
 * moves an unreadable one aside. put, rename and remove each go through change, which takes the
 * lock, loads again, edits a copy of the list and passes the copy to write. write encodes the
 * list, refuses output that is too large, copies a lossy file aside first, and replaces the file
 * through QSaveFile. It updates the list only when the file is replaced. lastError and writeError
 * describe the last refusal.
 */
#include "PresetStore.h"

#include "AsideName.h"
#include "FileLock.h"

#include "LogCategory.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

const char *const PresetStore::FileName = "presets.json";

PresetStore::PresetStore(const QString &fileName)
    : path(fileName)
{
}

bool PresetStore::isValidName(const QString &name)
{
    // The name must be non-empty and carry no leading or trailing blanks, so " A" is refused
    // rather than trimmed. The length limit is the same one decode applies.
    return !name.trimmed().isEmpty() && name == name.trimmed() && name.size() <= Preset::NameMaxLength;
}

void PresetStore::load()
{
    // Everything is reset first, so the results describe only this read. A missing file leaves an
    // empty list and nothing set aside.
    list.clear();
    skippedEntries.clear();
    damagedCopy.clear();
    lossy = false;
    stuck = false;
    if (!QFileInfo::exists(path))
        return;
    QByteArray bytes;
    PresetJson::Decoded decoded;
    // A file that is too large or fails to read leaves decoded not readable, so it is set aside
    // just like bad JSON.
    if (readFile(bytes))
        decoded = PresetJson::decode(bytes);
    if (!decoded.readable) {
        setAside();
        return;
    }
    list = decoded.presets;
    skippedEntries = decoded.skipped;
    lossy = decoded.lossy;
}

bool PresetStore::readFile(QByteArray &bytes)
{
    QFile file(path);
    // The size is tested before the read, so a file above MaxFileSize is never loaded into memory.
    if (file.size() > MaxFileSize || !file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

void PresetStore::setAside()
{
    const QString aside = AsideName::next(path, QStringLiteral("damaged"));
    // If no aside name is found or the rename fails, stuck is set, and every later write is
    // refused so the unreadable file is not replaced.
    if (!aside.isEmpty() && QFile::rename(path, aside)) {
        damagedCopy = aside;
        qCDebug(lcMatrix) << "presets file unreadable, kept as" << aside;
    } else {
        stuck = true;
        qCDebug(lcMatrix) << "presets file unreadable and cannot be moved aside";
    }
}

const Preset *PresetStore::find(const QString &name) const
{
    const int i = indexOf(name);
    return i < 0 ? nullptr : &list.at(i);
}

int PresetStore::indexOf(const QString &name) const
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).name == name)
            return i;
    }
    return -1;
}

bool PresetStore::fail(Error error)
{
    lastError = error;
    return false;
}

template <typename Edit>
bool PresetStore::change(Edit edit)
{
    lastError = Error::None;
    FileLock lock(path);
    if (!lock.acquire()) {
        writeError = lock.failure();
        return fail(Error::Locked);
    }
    // The lock is held until this returns. load rereads the file under it, so the edit starts from
    // what another program last wrote. indexOf in the edits searches the just-loaded list, whose
    // indices match those of changed.
    load();
    QList<Preset> changed = list;
    // An edit that returns false skips the write and leaves its error in lastError.
    return edit(changed) && write(changed);
}

bool PresetStore::put(const Preset &preset)
{
    if (!isValidName(preset.name))
        return fail(Error::BadName);
    if (!preset.holdsAnything())
        return fail(Error::NothingHeld);
    // What could not be read back must not be written: the same checks as for the file.
    Preset readBack;
    bool unknownKeys = false;
    outOfRange.clear();
    // The preset is encoded and decoded just as the file would be, so a value the file could not
    // hold is refused with its key. For example, an audio value above AudioCount names "audio".
    if (!PresetJson::fromObject(PresetJson::toObject(preset), readBack, outOfRange, unknownKeys))
        return fail(Error::OutOfRange);
    return change([this, &preset](QList<Preset> &changed) {
        const int i = indexOf(preset.name);
        if (i < 0)
            changed << preset;
        else
            changed[i] = preset;
        return true;
    });
}

bool PresetStore::rename(const QString &from, const QString &to)
{
    return change([this, &from, &to](QList<Preset> &changed) {
        const int i = indexOf(from);
        if (i < 0)
            return fail(Error::NoSuchPreset);
        if (!isValidName(to))
            return fail(Error::BadName);
        // Renaming a preset to its own name is allowed and rewrites the file with the same
        // contents.
        if (to != from && indexOf(to) >= 0)
            return fail(Error::NameTaken);
        changed[i].name = to;
        return true;
    });
}

bool PresetStore::remove(const QString &name)
{
    return change([this, &name](QList<Preset> &changed) {
        const int i = indexOf(name);
        if (i < 0)
            return fail(Error::NoSuchPreset);
        changed.removeAt(i);
        return true;
    });
}

bool PresetStore::copyLossyFile()
{
    const QString copy = AsideName::next(path, QStringLiteral("kept"));
    // If no free "kept" name exists or the copy fails, the caller refuses the write.
    if (copy.isEmpty() || !QFile::copy(path, copy))
        return false;
    lossyCopy = copy;
    return true;
}

// QSaveFile::commit() ignores a failed sync, and a full disk may only say so then: the new file
// would replace the old one empty. Its bytes are flushed and synced first, and checked.
bool PresetStore::reachedTheDisk(QSaveFile &file)
{
    if (!file.flush())
        return false;
    if (::fsync(file.handle()) == 0)
        return true;
    // On a failed sync the temporary file is dropped and the system's reason is kept, so commit
    // never renames it over the old file.
    file.cancelWriting();
    writeError = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool PresetStore::write(const QList<Preset> &presets)
{
    lastError = Error::None;
    writeError.clear();
    lossyCopy.clear();
    // A file that could neither be read nor set aside is never overwritten.
    if (stuck)
        return fail(Error::FileStuck);
    // What this program writes it must read back: the check is on the very bytes written. A list
    // that fits only without indentation is written so, or a file written compact by another
    // program could never be changed again, not even to delete a preset.
    QByteArray bytes = PresetJson::encode(presets);
    if (bytes.size() > MaxFileSize)
        bytes = PresetJson::encode(presets, QJsonDocument::Compact);
    if (bytes.size() > MaxFileSize)
        return fail(Error::TooLarge);
    // After a successful write the file holds only what was written and lossy is cleared, so later
    // changes make no further copy.
    if (lossy && !copyLossyFile()) {
        writeError = QStringLiteral("cannot copy %1 aside").arg(path);
        return fail(Error::WriteFailed);
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && reachedTheDisk(file) && file.commit()) {
        list = presets;
        lossy = false;
        return true;
    }
    // writeError may already hold the reason from a failed sync; only when it is empty is
    // QSaveFile's message used.
    if (writeError.isEmpty())
        writeError = file.errorString();
    return fail(Error::WriteFailed);
}
