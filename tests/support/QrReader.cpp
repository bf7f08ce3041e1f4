#include "QrReader.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

// Saves the image as a PNG in a temporary folder, runs zbarimg on it and returns its trimmed
// standard output; each failure returns a note in parentheses instead.
QByteArray readQrCode(const QImage &image)
{
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        return "(zbarimg is missing: scripts/deps.sh installs zbar-tools)";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("code.png"));
    if (!image.save(path))
        return "(the image was not saved)";
    QProcess reader;
    // --raw prints only the decoded text and -q drops status lines, so standard output holds just
    // the code's content.
    reader.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    if (!reader.waitForFinished(20000))
        return "(zbarimg did not finish)";
    const QByteArray text = reader.readAllStandardOutput().trimmed();
    return text.isEmpty() ? QByteArray("(no code read)") : text;
}
