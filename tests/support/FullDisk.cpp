/*
 * Makes a temporary folder that outlives its QTemporaryDir and tries to mount a tmpfs of SizeBytes
 * on it, then makes it the current folder. fill() either packs that tmpfs with a filler file or,
 * when the mount failed, sets the file size limit to zero. makeRoom() undoes whichever of the two
 * fill() did. The destructor calls makeRoom(), restores the previous folder, detaches the mount
 * and deletes the folder.
 */
#include "FullDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/mount.h>

namespace {

const char *const Filler = ".filler";

} // namespace

FullDisk::FullDisk() : previous(QDir::currentPath())
{
    QTemporaryDir made;
    // The folder must survive this scope; the destructor removes it.
    made.setAutoRemove(false);
    if (!made.isValid())
        return;
    folder = made.path();
    const QByteArray options = "size=" + QByteArray::number(qulonglong(SizeBytes));
    // The mount fails without the privilege to mount, which leaves mounted false and selects the
    // size-limit path in fill().
    mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
    valid = QDir::setCurrent(folder);
}

FullDisk::~FullDisk()
{
    makeRoom();
    QDir::setCurrent(previous);
    if (mounted)
        ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    QDir(folder).removeRecursively();
}

QString FullDisk::filePath(const QString &name) const
{
    return QDir(folder).filePath(name);
}

bool FullDisk::write(const QString &name, const QByteArray &content) const
{
    QFile file(filePath(name));
    // flush() makes a full-disk error show up here instead of at close.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush();
}

QByteArray FullDisk::read(const QString &name) const
{
    QFile file(filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool FullDisk::fill()
{
    if (!mounted) {
        // A write past the limit fails with EFBIG once SIGXFSZ no longer ends the process.
        std::signal(SIGXFSZ, SIG_IGN);
        if (::getrlimit(RLIMIT_FSIZE, &savedLimit) != 0)
            return false;
        rlimit none = savedLimit;
        none.rlim_cur = 0;
        limited = ::setrlimit(RLIMIT_FSIZE, &none) == 0;
        return limited;
    }
    QFile filler(filePath(QString::fromLatin1(Filler)));
    // Unbuffered, so each write reaches the file system and the first refusal ends the loop.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    // The last pages a block did not fill up.
    while (filler.write(block.left(1)) == 1) {
    }
    return true;
}

void FullDisk::makeRoom()
{
    if (limited)
        ::setrlimit(RLIMIT_FSIZE, &savedLimit);
    limited = false;
    if (mounted)
        QFile::remove(filePath(QString::fromLatin1(Filler)));
}
