#pragma once

#include <QStringList>

// The output resolutions of the device, in the order of the index its frames carry: the panel's
// choice, matrixctl's, the service's command and the simulator read them here.
class OutputResolution
{
public:
    static constexpr int Count = 5;
    static constexpr int RefreshHz = 60;

    // The device's own names, "1920*1080@60HZ": never translated.
    static const QStringList &deviceNames();
    // As typed on a command line, "1920x1080".
    static const QStringList &shortNames();

private:
    struct Size
    {
        int width;
        int height;
    };
    static const Size Sizes[Count];

    static QStringList names(const QString &form);
};
