/*
 * Converts presets to and from the JSON list form. encode turns each preset into an object through
 * toObject, leaving out every part the preset does not hold. decode parses the document and reads
 * each entry through fromObject. It keeps each entry that passes and turns every other one into a
 * Skipped record with its position, name, reason and key. lossy marks a document that a rewrite
 * would change: an extra top-level key, an unknown key in an entry or a wall, or any skipped
 * entry.
 */
#include "PresetJson.h"

#include "OutputResolution.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace {

// The same key texts serve reading and writing, so a file written here uses exactly the keys
// decode accepts.
const QString ListKey = QStringLiteral("presets");
const QString NameKey = QStringLiteral("name");
const QString RoutesKey = QStringLiteral("routes");
const QString WallKey = QStringLiteral("wall");
const QString RowsKey = QStringLiteral("rows");
const QString ColumnsKey = QStringLiteral("columns");
const QString RowGapKey = QStringLiteral("rowGap");
const QString ColumnGapKey = QStringLiteral("columnGap");
const QString InputKey = QStringLiteral("input");
const QString AudioKey = QStringLiteral("audio");
const QString ResolutionKey = QStringLiteral("resolution");

// A whole number within low..high; anything else (text, fractions, out of range) is not.
bool wholeNumber(const QJsonValue &value, int low, int high, int &out)
{
    // JSON numbers all arrive as doubles. The floor test rejects fractions (2.5 fails, 3.0 gives
    // 3), and the range test comes before the cast, so no out-of-range double is converted to int.
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    if (std::floor(d) != d || d < low || d > high)
        return false;
    out = int(d);
    return true;
}

bool hasOnly(const QJsonObject &object, const QStringList &keys)
{
    for (const QString &key : object.keys()) {
        if (!keys.contains(key))
            return false;
    }
    return true;
}

bool readRoutes(const QJsonValue &value, QMap<int, int> &routes)
{
    const QJsonArray inputs = value.toArray();
    // All sixteen outputs must be listed in order. A shorter or longer array, or any input outside
    // 1..InputCount, rejects the whole set. Inputs are shifted to count from 0, so a first value
    // of 3 routes output 0 to input 2.
    if (!value.isArray() || inputs.size() != Preset::OutputCount)
        return false;
    for (int k = 0; k < inputs.size(); ++k) {
        int input = 0;
        if (!wholeNumber(inputs.at(k), 1, Preset::InputCount, input))
            return false;
        routes.insert(k, input - 1);
    }
    return true;
}

// Returns the key of the first wrong value, or an empty text.
QString readWall(const QJsonValue &value, Preset &preset, bool &unknownKeys)
{
    const QJsonObject wall = value.toObject();
    if (!value.isObject())
        return WallKey;
    struct Field { const QString &key; int low; int high; int *out; };
    const Field fields[] = {{RowsKey, 1, Preset::WallSideMax, &preset.rows},
                            {ColumnsKey, 1, Preset::WallSideMax, &preset.columns},
                            {RowGapKey, 0, Preset::GapMax, &preset.rowGap},
                            {ColumnGapKey, 0, Preset::GapMax, &preset.columnGap}};
    // All four fields are required. The first one that is missing or out of range is named with
    // its path, for example "wall.rowGap".
    for (const Field &f : fields) {
        if (!wholeNumber(wall.value(f.key), f.low, f.high, *f.out))
            return WallKey + QLatin1Char('.') + f.key;
    }
    // The flag is ORed, so an unknown key already found at the entry's top level stays set.
    unknownKeys = unknownKeys || !hasOnly(wall, {RowsKey, ColumnsKey, RowGapKey, ColumnGapKey});
    preset.hasWall = true;
    return QString();
}

bool readSignal(const QJsonValue &value, Preset::Signal &signal)
{
    // Upper-casing makes the match case-insensitive: "dp" finds "DP" at index 4, which gives
    // Signal::Dp (index + 1, since None is 0). A non-string becomes an empty text, which matches
    // no name.
    const int index = Preset::signalNames().indexOf(value.toString().toUpper());
    if (!value.isString() || index < 0)
        return false;
    signal = Preset::Signal(index + 1);
    return true;
}

QJsonArray routesArray(const QMap<int, int> &routes)
{
    QJsonArray inputs;
    // Each of the sixteen outputs is written. An output absent from the map gets value() 0, which
    // is written as input 1.
    for (int k = 0; k < Preset::OutputCount; ++k)
        inputs.append(routes.value(k) + 1);
    return inputs;
}

} // namespace

QJsonObject PresetJson::toObject(const Preset &preset)
{
    // The name is always written. Every other part is written only when the preset holds it, which
    // mirrors fromObject: there, a missing key means a part not held.
    QJsonObject entry{{NameKey, preset.name}};
    if (!preset.routes.isEmpty())
        entry.insert(RoutesKey, routesArray(preset.routes));
    if (preset.hasWall)
        entry.insert(WallKey, QJsonObject{{RowsKey, preset.rows},
                                          {ColumnsKey, preset.columns},
                                          {RowGapKey, preset.rowGap},
                                          {ColumnGapKey, preset.columnGap}});
    if (preset.signal != Preset::Signal::None)
        entry.insert(InputKey, Preset::signalName(preset.signal));
    if (preset.audio != 0)
        entry.insert(AudioKey, preset.audio);
    if (preset.resolution != Preset::NoResolution)
        entry.insert(ResolutionKey, preset.resolution);
    return entry;
}

bool PresetJson::fromObject(const QJsonObject &entry, Preset &preset, QString &badKey, bool &unknownKeys)
{
    // Starts from an empty preset, so nothing from the caller's object survives. The name is read
    // before any check, so decode can report even a failed entry by its name.
    preset = Preset();
    preset.name = entry.value(NameKey).toString().trimmed();
    unknownKeys = !hasOnly(entry, {NameKey, RoutesKey, WallKey, InputKey, AudioKey, ResolutionKey});
    // A bad routes value skips the wall check through the else. Each later check runs only while
    // no key has failed, so at most one key is named.
    if (entry.contains(RoutesKey) && !readRoutes(entry.value(RoutesKey), preset.routes))
        badKey = RoutesKey;
    else if (entry.contains(WallKey))
        badKey = readWall(entry.value(WallKey), preset, unknownKeys);
    if (badKey.isEmpty() && entry.contains(InputKey) && !readSignal(entry.value(InputKey), preset.signal))
        badKey = InputKey;
    if (badKey.isEmpty() && entry.contains(AudioKey)
        && !wholeNumber(entry.value(AudioKey), 1, Preset::AudioCount, preset.audio))
        badKey = AudioKey;
    // With five resolutions the highest index is 4, the same index that deviceNames uses.
    const int resolutionMax = OutputResolution::Count - 1;
    if (badKey.isEmpty() && entry.contains(ResolutionKey)
        && !wholeNumber(entry.value(ResolutionKey), 0, resolutionMax, preset.resolution))
        badKey = ResolutionKey;
    return badKey.isEmpty();
}

PresetJson::Decoded PresetJson::decode(const QByteArray &bytes)
{
    Decoded d;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    const QJsonValue list = document.object().value(ListKey);
    // A parse error, a non-object top level, or a missing or non-array "presets" all leave
    // readable false with no presets. That is how a caller tells an unusable file from an empty
    // list.
    if (error.error != QJsonParseError::NoError || !document.isObject() || !list.isArray())
        return d;
    d.readable = true;
    d.lossy = !hasOnly(document.object(), {ListKey});
    const QJsonArray entries = list.toArray();
    for (int i = 0; i < entries.size(); ++i) {
        Skipped skip;
        skip.position = i + 1;
        Preset preset;
        bool unknownKeys = false;
        const bool isObject = entries.at(i).isObject();
        const bool valid = isObject && fromObject(entries.at(i).toObject(), preset, skip.key, unknownKeys);
        skip.name = preset.name;
        d.lossy = d.lossy || unknownKeys;
        bool duplicate = false;
        // The duplicate check covers only presets already kept, so the first of two entries with
        // the same name wins.
        for (const Preset &kept : qAsConst(d.presets))
            duplicate = duplicate || kept.name == preset.name;
        // The reasons are tested in this order. An entry that has both a bad value and no name, or
        // a name longer than NameMaxLength, is reported as NoName.
        if (!isObject)
            skip.reason = Skipped::NotAnObject;
        else if (preset.name.isEmpty() || preset.name.size() > Preset::NameMaxLength)
            skip.reason = Skipped::NoName;
        else if (!valid)
            skip.reason = Skipped::BadValue;
        else if (duplicate)
            skip.reason = Skipped::DuplicateName;
        else if (!preset.holdsAnything())
            skip.reason = Skipped::NothingHeld;
        else {
            d.presets << preset;
            continue;
        }
        d.skipped << skip;
        d.lossy = true;
    }
    return d;
}

QByteArray PresetJson::encode(const QList<Preset> &presets, QJsonDocument::JsonFormat format)
{
    QJsonArray list;
    for (const Preset &preset : presets)
        list.append(toObject(preset));
    // The list is wrapped in the single top-level key that decode looks for.
    return QJsonDocument(QJsonObject{{ListKey, list}}).toJson(format);
}
