#pragma once

#include "Preset.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

// The form of presets.json: {"presets": [{"name": ..., "routes": [16 inputs for outputs 1-16],
// "wall": {"rows", "columns", "rowGap", "columnGap"}, "input": "HDMI1".."DP", "audio": 1-4,
// "resolution": 0-4}, ...]}, inputs counted from 1. Reading is lenient: unknown keys are passed
// over, and an entry that does not make a preset the device can hold is skipped and named.
class PresetJson
{
public:
    struct Skipped
    {
        enum Reason { NotAnObject, NoName, DuplicateName, BadValue, NothingHeld };
        int position = 0; // in the file's list, counted from 1
        QString name;     // when the entry has one
        Reason reason = NotAnObject;
        QString key;      // the key whose value is wrong or missing (BadValue)
    };
    struct Decoded
    {
        bool readable = false; // JSON with a list of presets
        QList<Preset> presets;
        QList<Skipped> skipped;
        bool lossy = false;    // the file holds something that writing the presets back would drop
    };

    static Decoded decode(const QByteArray &bytes);
    // Indented for the operator's eyes; compact where the indented file would be too large.
    static QByteArray encode(const QList<Preset> &presets, QJsonDocument::JsonFormat format = QJsonDocument::Indented);

    static QJsonObject toObject(const Preset &preset);
    // Fills preset from an entry; on a wrong or missing value returns false and names its key.
    static bool fromObject(const QJsonObject &entry, Preset &preset, QString &badKey, bool &unknownKeys);
};
