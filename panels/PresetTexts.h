#pragma once

#include "settings/PresetStore.h"

#include <QCoreApplication>
#include <QString>

// What the preset dialog says about a preset and about the presets file, translated.
class PresetTexts
{
    Q_DECLARE_TR_FUNCTIONS(PresetTexts)

public:
    // The parts a preset holds, one line each; inputs and outputs count from 1.
    static QString describe(const Preset &preset);
    // What the last load of the store could not use, or an empty text.
    static QString loadProblems(const PresetStore &store);
    // Why the store's last change about the named preset was refused or not written.
    static QString changeFailed(const PresetStore &store, const QString &name);

    // What a preset's name must be.
    static QString nameRule();

private:
    static QString skippedEntry(const PresetJson::Skipped &skipped);
};
