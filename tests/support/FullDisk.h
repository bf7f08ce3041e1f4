#pragma once

#include <QString>

#include <sys/resource.h>

// A working folder whose disk fills up on request. Where the test may mount file systems (root),
// the folder is a small tmpfs of its own that fill() fills to the last byte, so writes fail as on
// a real full disk, wherever the file system says so. Elsewhere fill() makes every write that
// would grow a file fail (a file size limit of zero, the way the kernel refuses a file past its
// limit), which reaches the same error paths. The folder is current while this lives, and the
// previous one comes back after, with the limit lifted.
class FullDisk
{
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool isValid() const { return valid; }
    // Whether the folder is a file system of its own (else writes are refused by the size limit).
    bool isMounted() const { return mounted; }
    QString path() const { return folder; }
    QString filePath(const QString &name) const;
    bool write(const QString &name, const QByteArray &content) const;
    QByteArray read(const QString &name) const;

    bool fill();
    // Gives the space back.
    void makeRoom();

private:
    static constexpr unsigned long SizeBytes = 256 * 1024;

    QString previous;
    QString folder;
    bool valid = false;
    bool mounted = false;
    bool limited = false;
    rlimit savedLimit{};
};
