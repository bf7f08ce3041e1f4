/*
 * Carries out the preset commands on the PresetStore that presets.json is read into. Every command
 * loads the file afresh, and reportLoad then tells what that read could not use; the said set
 * keeps a note that comes up on several reads of one run to a single line. missingPreset replays
 * the run's saves and deletes against the stored names before any link opens, so a recall or
 * delete of an unknown name fails early. noteSent gathers the signal, audio and resolution the run
 * sends into sent, and save joins them with the wall and routes of a status exchange. Notes and
 * failures go to err; listings and the saved preset's line go to out.
 */
#include "CtlPresets.h"

#include "CtlParser.h"
#include "CtlReport.h"
#include "protocol/PresetRecall.h"

#include <QFileInfo>
#include <QJsonDocument>

CtlPresets::CtlPresets(QTextStream &out, QTextStream &err)
    : out(out), err(err)
{
}

void CtlPresets::note(const QString &message)
{
    err << "matrixctl: note: " << message << '\n';
    err.flush();
}

void CtlPresets::fail(const QString &message)
{
    err << "matrixctl: " << message << '\n';
    err.flush();
}

// Reads presets.json, saying what could not be used.
void CtlPresets::load()
{
    store.load();
    reportLoad();
}

// Says what the store's last read of the file could not use, each thing once a run: a change reads
// the file again, and may find it damaged meanwhile.
void CtlPresets::reportLoad()
{
    const QString file = QString::fromLatin1(PresetStore::FileName);
    // A non-empty path means the store moved a damaged file aside; only its file name is shown,
    // without the folder.
    if (!store.keptAsideAs().isEmpty())
        noteOnce(tr("%1 could not be read; it is kept as %2").arg(file, QFileInfo(store.keptAsideAs()).fileName()));
    for (const PresetJson::Skipped &skipped : store.skipped()) {
        // An entry with no name is named by its position, and a name taken from the file is
        // escaped before it reaches the terminal.
        const QString entry = skipped.name.isEmpty() ? tr("entry %1").arg(skipped.position)
                                                     : QStringLiteral("\"%1\"").arg(CtlReport::escaped(skipped.name));
        const QString why = skipped.reason == PresetJson::Skipped::BadValue
                                ? tr("%1 is out of range").arg(skipped.key)
                                : tr("not a usable preset");
        // The whole message text is the key in said, so the same skipped entry, found again by the
        // next command's load, is not reported twice.
        noteOnce(tr("%1 of %2 left out: %3").arg(entry, file, why));
    }
}

void CtlPresets::noteOnce(const QString &message)
{
    if (said.contains(message))
        return;
    said.insert(message);
    note(message);
}

bool CtlPresets::usesFile(const QList<CtlStep> &steps)
{
    for (const CtlStep &step : steps) {
        if (step.kind == CtlStep::PresetList || step.kind == CtlStep::PresetSave || step.kind == CtlStep::PresetRecall
            || step.kind == CtlStep::PresetDelete)
            return true;
    }
    return false;
}

QString CtlPresets::missingPreset(const QList<CtlStep> &steps)
{
    // A run with none of the four preset commands never reads presets.json and never prints notes
    // about it.
    if (!usesFile(steps))
        return QString(); // only the preset commands touch presets.json
    load();
    QStringList known;
    for (const Preset &preset : store.presets())
        known << preset.name;
    // The steps are replayed in order. For "save A; delete A; recall A", save adds A, delete finds
    // A and then drops it, and recall no longer finds it, so "A" is returned. A recall after a
    // save of the same name passes.
    for (const CtlStep &step : steps) {
        const QString name = step.texts.value(0);
        if (step.kind == CtlStep::PresetSave)
            known << name;
        else if ((step.kind == CtlStep::PresetRecall || step.kind == CtlStep::PresetDelete) && !known.contains(name))
            return name;
        if (step.kind == CtlStep::PresetDelete)
            known.removeAll(name);
    }
    return QString();
}

void CtlPresets::noteSent(const CtlStep &step)
{
    switch (step.kind) {
    // The step's first number is taken as the Signal value as it stands; a later step of the same
    // kind overwrites an earlier one, so the last value sent is the one kept.
    case CtlStep::InputHdmi: sent.signal = Preset::Signal(step.numbers.at(0)); break;
    case CtlStep::InputDp: sent.signal = Preset::Signal::Dp; break;
    case CtlStep::Audio: sent.audio = step.numbers.at(0); break;
    case CtlStep::Resolution: sent.resolution = step.numbers.at(0); break;
    default: break;
    }
}

QString CtlPresets::describe(const Preset &preset)
{
    QStringList parts;
    // Each part is left out while it holds its empty value, so a preset that holds none of them
    // prints as "name: " with nothing after it.
    if (preset.signal != Preset::Signal::None)
        parts << QStringLiteral("input %1").arg(Preset::signalName(preset.signal).toLower());
    if (preset.hasWall)
        parts << QStringLiteral("wall %1 %2 %3 %4").arg(preset.rows).arg(preset.columns).arg(preset.rowGap).arg(preset.columnGap);
    if (preset.audio != 0)
        parts << QStringLiteral("audio %1").arg(preset.audio);
    if (preset.resolution != Preset::NoResolution)
        parts << QStringLiteral("resolution %1").arg(CtlParser::resolutions().value(preset.resolution));
    if (!preset.routes.isEmpty()) {
        QStringList inputs;
        // The inputs are printed in the order the routes hold them, each counted from 1: inputs 0,
        // 0 and 2 print as "routes 1 1 3".
        for (int input : preset.routes)
            inputs << QString::number(input + 1);
        parts << QStringLiteral("routes %1").arg(inputs.join(QLatin1Char(' ')));
    }
    return QStringLiteral("%1: %2").arg(CtlReport::escaped(preset.name), parts.join(QStringLiteral("; ")));
}

bool CtlPresets::list(bool json)
{
    load();
    for (const Preset &preset : store.presets()) {
        // With json, each preset is one compact object on its own line, in the form the store
        // itself uses.
        if (json)
            out << QJsonDocument(PresetJson::toObject(preset)).toJson(QJsonDocument::Compact) << '\n';
        else
            out << describe(preset) << '\n';
    }
    out.flush();
    return true;
}

bool CtlPresets::changeFailed(const QString &name)
{
    // The result is always false, so a caller can end with "ok || changeFailed(name)".
    switch (store.error()) {
    case PresetStore::Error::NoSuchPreset: fail(tr("preset: there is no preset \"%1\"").arg(CtlReport::escaped(name))); break;
    case PresetStore::Error::OutOfRange:
        fail(tr("preset: the device reports %1 out of range; nothing saved").arg(store.badKey()));
        break;
    case PresetStore::Error::FileStuck:
        fail(tr("preset: %1 cannot be read and cannot be set aside; it is left as it is")
                 .arg(QString::fromLatin1(PresetStore::FileName)));
        break;
    case PresetStore::Error::TooLarge:
        // The limit is shown in whole MiB, by integer division of MaxFileSize.
        fail(tr("preset: %1 not written: it would grow past %2 MiB, more than can be read back; delete presets first")
                 .arg(QString::fromLatin1(PresetStore::FileName))
                 .arg(PresetStore::MaxFileSize / (1024 * 1024)));
        break;
    default:
        fail(tr("preset: %1 not written: %2").arg(QString::fromLatin1(PresetStore::FileName), store.systemError()));
        break;
    }
    return false;
}

bool CtlPresets::remove(const QString &name)
{
    load();
    const bool removed = store.remove(name);
    // A change reads the file again, so the notes are checked once more after remove.
    reportLoad();
    return removed || changeFailed(name);
}

bool CtlPresets::save(const QString &name, const CtlDeviceStatus &status)
{
    load();
    Preset preset = sent;
    preset.name = name;
    preset.routes = status.routes;
    const matrixStatus &wall = status.wall;
    // Both counts must be at least 1: a device reporting 2 rows and 0 columns counts as having no
    // wall, and the note below gives both numbers.
    preset.hasWall = wall.row >= 1 && wall.column >= 1; // a device without a wall reports 0
    preset.rows = wall.row;
    preset.columns = wall.column;
    preset.rowGap = wall.rowGap;
    preset.columnGap = wall.columnGap;
    if (!preset.hasWall)
        note(tr("the device reports no wall (%1 rows, %2 columns); the preset holds none").arg(wall.row).arg(wall.column));
    // This is checked before put, because once put has succeeded the name is always found.
    const bool replaces = store.find(name) != nullptr;
    const bool saved = store.put(preset);
    reportLoad();
    if (!saved)
        return changeFailed(name);
    if (replaces)
        note(tr("preset \"%1\" replaced").arg(name));
    if (!store.copiedAsideAs().isEmpty())
        note(tr("%1 as it was is kept as %2")
                 .arg(QString::fromLatin1(PresetStore::FileName), QFileInfo(store.copiedAsideAs()).fileName()));
    out << describe(preset) << '\n';
    out.flush();
    return true;
}

bool CtlPresets::recall(const QString &name)
{
    load();
    const Preset *preset = store.find(name);
    if (!preset) {
        fail(tr("preset: there is no preset \"%1\"").arg(CtlReport::escaped(name)));
        return false;
    }
    // The recall goes through the same code the panel uses; each outcome is turned into either
    // success or a message.
    switch (PresetRecall::recall(*preset)) {
    case PresetRecall::Outcome::Sent: return true;
    case PresetRecall::Outcome::NoLink: fail(tr("preset recall: no link is open")); return false;
    case PresetRecall::Outcome::Incomplete:
        fail(tr("preset recall: \"%1\" did not reach the device whole").arg(name));
        return false;
    }
    // This is reached only by an outcome outside the three cases handled above.
    return false;
}
