/*
 * Builds each list of names once from the Sizes table, so index k names the same resolution in
 * both forms and matches the index a frame carries.
 */
#include "OutputResolution.h"

const OutputResolution::Size OutputResolution::Sizes[Count] = {
    {1024, 768}, {1280, 800}, {1280, 720}, {1920, 1080}, {1920, 1200},
};

const QStringList &OutputResolution::deviceNames()
{
    static const QStringList list = names(QStringLiteral("%1*%2@%3HZ"));
    return list;
}

const QStringList &OutputResolution::shortNames()
{
    static const QStringList list = names(QStringLiteral("%1x%2"));
    return list;
}

// form: %1 the width, %2 the height, %3 (if present) the refresh rate.
QStringList OutputResolution::names(const QString &form)
{
    QStringList list;
    for (const Size &size : Sizes) {
        // "%1*%2@%3HZ" with {1920, 1080} becomes "1920*1080@%3HZ" and then "1920*1080@60HZ";
        // "%1x%2" gives "1920x1080".
        QString name = form.arg(size.width).arg(size.height);
        if (name.contains(QLatin1String("%3")))
            name = name.arg(RefreshHz);
        list << name;
    }
    return list;
}
