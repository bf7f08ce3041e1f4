/*
 * Makes a temporary folder the working directory while the object lives, and reads, writes and
 * copies files by names relative to it.
 */
#include "ScratchDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// previous is read before the body changes the current folder; when the temporary folder could not
// be made, the current folder stays as it was.
ScratchDir::ScratchDir() : previous(QDir::currentPath())
{
    if (dir.isValid())
        QDir::setCurrent(dir.path());
}

ScratchDir::~ScratchDir()
{
    QDir::setCurrent(previous);
}

bool ScratchDir::write(const QString &name, const QByteArray &content) const
{
    const QString path = filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write fails as well as an open error.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray ScratchDir::read(const QString &name) const
{
    QFile file(filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool ScratchDir::copyRunFile(const QString &name) const
{
    const QString target = filePath(name);
    QDir().mkpath(QFileInfo(target).absolutePath());
    return QFile::copy(QStringLiteral(MATRIX_RUN_DIR "/") + name, target);
}
