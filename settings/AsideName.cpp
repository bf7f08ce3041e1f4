#include "AsideName.h"

#include <QDateTime>
#include <QFileInfo>

QString AsideName::next(const QString &filePath, const QString &kind)
{
    const QString stem = QStringLiteral("%1.%2-%3")
                             .arg(filePath, kind, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")));
    QString name = stem;
    // The stem is tried first, then "-2" up to "-100": 100 names a second in all, after which the
    // empty string is returned.
    for (int n = 2; QFileInfo::exists(name); ++n) {
        if (n > MaxPerSecond)
            return QString();
        name = QStringLiteral("%1-%2").arg(stem).arg(n);
    }
    return name;
}
