#pragma once

#include "settings/PresetStore.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

// What the preset dialog says about a preset and about the presets file, translated.
class PresetTexts
{
    Q_DECLARE_TR_FUNCTIONS(PresetTexts)

public:
    // How the panel names an input or an output (from 0): the operator's name or the default.
    using ChannelNamer = std::function<QString(bool input, int index)>;

    // The parts a preset holds, one line each; the routes one line per input, naming it and the
    // outputs it feeds as namer names them (without one: the default names).
    static QString describe(const Preset &preset, const ChannelNamer &namer = nullptr);
    // What the last load of the store could not use, or an empty text.
    static QString loadProblems(const PresetStore &store);
    // Why the store's last change about the named preset was refused or not written.
    static QString changeFailed(const PresetStore &store, const QString &name);

    // What a preset's name must be.
    static QString nameRule();

private:
    static QString routeLines(const QMap<int, int> &routes, const ChannelNamer &namer);
    static QString skippedEntry(const PresetJson::Skipped &skipped);
};
