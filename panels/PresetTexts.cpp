/*
 * Turns presets and the preset store's results into translated text for the dialog. describe lists
 * only the parts a preset holds and hands its routes to routeLines. loadProblems and changeFailed
 * report what the store kept from its last load or change. Each joins its lines with newlines, and
 * an empty text means there is nothing to say.
 */
#include "PresetTexts.h"

#include "DefaultPortName.h"

#include <QFileInfo>
#include <QMap>
#include <QStringList>

QString PresetTexts::describe(const Preset &preset, const ChannelNamer &namer)
{
    QStringList lines;
    // Each part appears only when set. A preset with no signal, no wall, audio 0, no resolution
    // and no routes gives an empty text.
    if (preset.signal != Preset::Signal::None)
        lines << tr("Input signal: %1").arg(Preset::signalName(preset.signal));
    if (preset.hasWall)
        lines << tr("Wall: %1 rows × %2 columns, row gap %3, column gap %4")
                     .arg(preset.rows)
                     .arg(preset.columns)
                     .arg(preset.rowGap)
                     .arg(preset.columnGap);
    // Audio 3 reads "Audio: UA3".
    if (preset.audio != 0)
        lines << tr("Audio: %1").arg(QStringLiteral("UA%1").arg(preset.audio));
    if (preset.resolution != Preset::NoResolution)
        lines << tr("Resolution: %1").arg(Preset::resolutionNames().value(preset.resolution));
    if (!preset.routes.isEmpty())
        lines << routeLines(preset.routes, namer);
    return lines.join(QLatin1Char('\n'));
}

// "Camera → Lobby, Stage": the inputs in order, each with the outputs it feeds.
QString PresetTexts::routeLines(const QMap<int, int> &routes, const ChannelNamer &namer)
{
    const ChannelNamer name = namer ? namer : &DefaultPortName::of;
    QMap<int, QStringList> fed; // input -> the outputs it feeds, in output order
    // routes maps output to input, and this inverts it. For example, {0:2, 1:2, 3:0} becomes fed
    // {0: [output 3], 2: [output 0, output 1]}. Inputs therefore come out ascending, each with its
    // outputs ascending.
    for (auto it = routes.cbegin(); it != routes.cend(); ++it)
        fed[it.value()] << name(false, it.key());
    QStringList lines{tr("Routes:")};
    for (auto it = fed.cbegin(); it != fed.cend(); ++it)
        lines << tr("%1 → %2").arg(name(true, it.key()), it.value().join(QStringLiteral(", ")));
    return lines.join(QLatin1Char('\n'));
}

QString PresetTexts::skippedEntry(const PresetJson::Skipped &skipped)
{
    // An entry without a name is named by its position in the file instead.
    const QString entry = skipped.name.isEmpty() ? tr("entry %1").arg(skipped.position)
                                                 : QStringLiteral("\"%1\"").arg(skipped.name);
    switch (skipped.reason) {
    case PresetJson::Skipped::NotAnObject: return tr("%1 (not a preset)").arg(entry);
    case PresetJson::Skipped::NoName: return tr("%1 (no usable name)").arg(entry);
    case PresetJson::Skipped::DuplicateName: return tr("%1 (the name is used twice)").arg(entry);
    case PresetJson::Skipped::BadValue: return tr("%1 (%2 is out of range)").arg(entry, skipped.key);
    case PresetJson::Skipped::NothingHeld: return tr("%1 (holds no setting)").arg(entry);
    }
    // A reason the switch does not list falls back to the bare entry.
    return entry;
}

QString PresetTexts::loadProblems(const PresetStore &store)
{
    QStringList lines;
    // Only the file name of the kept copy is shown, not its folder.
    if (!store.keptAsideAs().isEmpty())
        lines << tr("%1 could not be read; it is kept as %2 and a new list begins.")
                     .arg(QString::fromLatin1(PresetStore::FileName), QFileInfo(store.keptAsideAs()).fileName());
    if (!store.skipped().isEmpty()) {
        QStringList entries;
        for (const PresetJson::Skipped &skipped : store.skipped())
            entries << skippedEntry(skipped);
        lines << tr("Left out of %1: %2.").arg(QString::fromLatin1(PresetStore::FileName), entries.join(QStringLiteral(", ")));
    }
    return lines.join(QLatin1Char('\n'));
}

QString PresetTexts::changeFailed(const PresetStore &store, const QString &name)
{
    switch (store.error()) {
    // None gives an empty text, the same as the fall-through at the end.
    case PresetStore::Error::None: return QString();
    case PresetStore::Error::NoSuchPreset: return tr("There is no preset \"%1\" any more.").arg(name);
    case PresetStore::Error::NameTaken: return tr("A preset named \"%1\" exists already.").arg(name);
    case PresetStore::Error::BadName: return nameRule();
    case PresetStore::Error::NothingHeld: return tr("There is nothing to save.");
    case PresetStore::Error::OutOfRange: return tr("Not saved: %1 is out of range.").arg(store.badKey());
    case PresetStore::Error::FileStuck:
        return tr("Presets not saved: %1 cannot be read and cannot be set aside.")
            .arg(QString::fromLatin1(PresetStore::FileName));
    case PresetStore::Error::WriteFailed:
    // Both cases show the system's own error text.
    case PresetStore::Error::Locked: return tr("Presets not saved: %1").arg(store.systemError());
    case PresetStore::Error::TooLarge:
        return tr("Presets not saved: %1 would grow past %2 MiB, more than can be read back. Delete presets first.")
            .arg(QString::fromLatin1(PresetStore::FileName))
            .arg(PresetStore::MaxFileSize / (1024 * 1024));
    }
    return QString();
}

QString PresetTexts::nameRule()
{
    return tr("A preset needs a name of 1 to %1 characters.").arg(Preset::NameMaxLength);
}
