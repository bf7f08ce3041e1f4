#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

// Gives a file other permission bits while this lives, and its own back afterwards.
class FileMode
{
public:
    FileMode(const QString &path, mode_t mode) : path(QFile::encodeName(path))
    {
        struct stat info;
        saved = ::stat(this->path.constData(), &info) == 0;
        if (saved) {
            original = info.st_mode & 07777;
            changed = ::chmod(this->path.constData(), mode) == 0;
        }
    }
    ~FileMode()
    {
        if (saved)
            (void)::chmod(path.constData(), original);
    }
    FileMode(const FileMode &) = delete;
    FileMode &operator=(const FileMode &) = delete;

    bool isValid() const { return changed; }

    // A test running as root acts as "nobody" but keeps root's group, so a device of root's group
    // (a pseudo-terminal in a container) would still be open to it through its group bits: as
    // root, give the device the named group instead, as a desktop system does.
    static bool giveGroupWhenRoot(const QString &path, const char *group)
    {
        if (::geteuid() != 0)
            return true;
        const struct group *entry = ::getgrnam(group);
        return entry && ::chown(QFile::encodeName(path).constData(), uid_t(-1), entry->gr_gid) == 0;
    }

private:
    QByteArray path;
    bool saved = false;
    bool changed = false;
    mode_t original = 0;
};
