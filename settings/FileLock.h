#pragma once

#include <QLockFile>
#include <QString>

// Holds "<file>.lock" beside a file for one read-modify-write, so that two programs (the panel,
// matrixctl, a service) changing the same file one after the other each start from what the other
// wrote. A holder that died leaves a lock that the next one takes over.
class FileLock
{
public:
    // How long a change waits for another program's change to finish.
    static constexpr int WaitMs = 10000;

    explicit FileLock(const QString &filePath);
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Waits up to WaitMs; false when another holder kept the lock that long. In a folder where the
    // lock cannot be made nothing can replace the file either: the change goes on unlocked, and its
    // own write fails with the system's reason.
    bool acquire();
    QString lockPath() const { return path; }
    // Why acquire failed, in words for a message.
    QString failure() const;

private:
    QString path;
    QLockFile lock;
};
