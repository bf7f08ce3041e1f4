#include "FileLock.h"

#include <QCoreApplication>

FileLock::FileLock(const QString &filePath)
    : path(filePath + QStringLiteral(".lock"))
    , lock(path)
{
}

bool FileLock::acquire()
{
    // Only a lock still held by another after WaitMs counts as failure; any other lock error lets
    // the caller go on.
    return lock.tryLock(WaitMs) || lock.error() != QLockFile::LockFailedError;
}

QString FileLock::failure() const
{
    return QCoreApplication::translate("FileLock", "another program has been changing it for %1 s (%2 is held)")
        .arg(WaitMs / 1000)
        .arg(path);
}
