#pragma once

#include "CtlDeviceStatus.h"
#include "CtlStep.h"
#include "settings/PresetStore.h"

#include <QCoreApplication>
#include <QList>
#include <QSet>
#include <QTextStream>

// matrixctl's "preset" command on the panel's own presets.json: list, delete, save what the device
// reports, recall through the same code as the panel.
class CtlPresets
{
    Q_DECLARE_TR_FUNCTIONS(CtlPresets)

public:
    CtlPresets(QTextStream &out, QTextStream &err);

    // The first preset a run would recall or delete that the file does not hold (and no earlier
    // "preset save" of the run makes), or an empty text. Checked before the link opens.
    QString missingPreset(const QList<CtlStep> &steps);
    // Keeps what a command of this run sent that the status replies do not report.
    void noteSent(const CtlStep &step);

    bool list(bool json);
    bool remove(const QString &name);
    // The wall and routes of a status exchange, with the signal, audio and resolution this run sent.
    bool save(const QString &name, const CtlDeviceStatus &status);
    bool recall(const QString &name);
    // One line of "preset list": the name, then what the preset holds.
    static QString describe(const Preset &preset);

private:
    static bool usesFile(const QList<CtlStep> &steps);
    void load();
    void reportLoad();
    void noteOnce(const QString &message);
    bool changeFailed(const QString &name);
    void note(const QString &message);
    void fail(const QString &message);

    QTextStream &out;
    QTextStream &err;
    PresetStore store;
    Preset sent; // the signal, audio and resolution sent so far in this run
    QSet<QString> said; // notes about the file already given
};
