#pragma once

#include <QString>
#include <QTemporaryDir>

// Every file of the program resolves against the working directory: a test makes a fresh one
// current for its duration, and the previous one comes back when this goes out of scope.
class ScratchDir
{
public:
    ScratchDir();
    ~ScratchDir();

    bool isValid() const { return dir.isValid(); }
    QString path() const { return dir.path(); }
    QString filePath(const QString &name) const { return dir.filePath(name); }
    // Writes a file below the scratch folder (folders are made as needed).
    bool write(const QString &name, const QByteArray &content) const;
    QByteArray read(const QString &name) const;
    // Copies a file that the build assembled in the run folder (Lang/zh_cn.qm, resource.dll,
    // logo.png, ...) to the same name below the scratch folder.
    bool copyRunFile(const QString &name) const;

private:
    QString previous;
    QTemporaryDir dir;
};
