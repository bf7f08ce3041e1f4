#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>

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

private:
    QByteArray path;
    bool saved = false;
    bool changed = false;
    mode_t original = 0;
};
