#pragma once

#include "DeviceFacts.h"
#include "OutputResolution.h"

#include <QMap>
#include <QString>
#include <QStringList>

// A named set of routes and wall settings that can be sent again later. Each part is optional: a
// part the preset does not hold is neither stored nor sent.
struct Preset
{
    enum class Signal { None, Hdmi1, Hdmi2, Hdmi3, Hdmi4, Dp };

    // What the device's frames can carry: sixteen outputs, inputs in four bits, rows and columns in
    // four bits each (0 is no wall), gaps in one byte; the audio buttons UA1-UA4 and the five
    // output resolutions.
    static constexpr int OutputCount = DeviceFacts::OutputCount;
    static constexpr int InputCount = 16; // a route's input travels in four bits
    static constexpr int WallSideMax = DeviceFacts::WallSideMax;
    static constexpr int GapMax = DeviceFacts::GapMax;
    static constexpr int AudioCount = DeviceFacts::AudioCount;
    static constexpr int NameMaxLength = 100;
    static constexpr int NoResolution = -1;

    QString name;
    QMap<int, int> routes; // output -> input, both counted from 0; empty: no routes
    bool hasWall = false;
    int rows = 1;
    int columns = 1;
    int rowGap = 0;
    int columnGap = 0;
    Signal signal = Signal::None;
    int audio = 0;                  // 1-4 (UA1-UA4); 0: no audio
    int resolution = NoResolution;  // index into resolutionNames()

    bool holdsAnything() const
    {
        return !routes.isEmpty() || hasWall || signal != Signal::None || audio != 0
               || resolution != NoResolution;
    }

    // The device's names: never translated.
    static const QStringList &resolutionNames() { return OutputResolution::deviceNames(); }
    static const QStringList &signalNames() // in the order of Signal, after None
    {
        static const QStringList names = {QStringLiteral("HDMI1"), QStringLiteral("HDMI2"), QStringLiteral("HDMI3"),
                                          QStringLiteral("HDMI4"), QStringLiteral("DP")};
        return names;
    }
    static QString signalName(Signal signal) { return signalNames().value(int(signal) - 1); }

    bool operator==(const Preset &o) const
    {
        return name == o.name && routes == o.routes && hasWall == o.hasWall
               && (!hasWall
                   || (rows == o.rows && columns == o.columns && rowGap == o.rowGap && columnGap == o.columnGap))
               && signal == o.signal && audio == o.audio && resolution == o.resolution;
    }
    bool operator!=(const Preset &o) const { return !(*this == o); }
};
