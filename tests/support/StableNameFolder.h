#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>


// A folder of stable serial port names like /dev/serial/by-id, made for a test: the program is
// pointed at it through its environment variable while this lives (child processes inherit it).
class StableNameFolder
{
public:
    static constexpr const char *Variable = "MATRIX_SERIAL_BY_ID_DIR";

    StableNameFolder() : previous(qgetenv(Variable)), hadPrevious(qEnvironmentVariableIsSet(Variable))
    {
        if (!dir.isValid())
            return;
        // Searchable by anyone, as /dev/serial/by-id is, so a test acting as "nobody" finds it.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther);
        qputenv(Variable, QFile::encodeName(dir.path()));
    }
    ~StableNameFolder()
    {
        if (hadPrevious)
            qputenv(Variable, previous);
        else
            qunsetenv(Variable);
    }
    StableNameFolder(const StableNameFolder &) = delete;
    StableNameFolder &operator=(const StableNameFolder &) = delete;

    bool isValid() const { return dir.isValid(); }
    // Makes NAME a link to TARGET in the folder; returns the link's path, empty on failure.
    QString link(const QString &name, const QString &target) const
    {
        const QString path = dir.filePath(name);
        return QFile::link(target, path) ? path : QString();
    }

private:
    QByteArray previous;
    bool hadPrevious;
    QTemporaryDir dir;
};
