/*
 * Drives the protocol adapter through a preset's parts and reports whether all of them went out.
 * recall counts the adapter's sendFailed signals over its calls through a temporary connection, so
 * any refused step, or a link that is gone by the end, makes the result Incomplete.
 */
#include "PresetRecall.h"

#include "CommandBuilder.h"
#include "protocoladapter.h"

#include <QObject>

static_assert(Preset::OutputCount == CommandBuilder::OutputCount, "a preset holds every output of the device");
static_assert(int(Preset::Signal::Hdmi1) == 1 && int(Preset::Signal::Hdmi4) == 4, "HDMI signals carry their number");

PresetRecall::Outcome PresetRecall::recall(const Preset &preset)
{
    return recall(preset, protocoladapter::getInstance());
}

PresetRecall::Outcome PresetRecall::recall(const Preset &preset, protocoladapter &adapter)
{
    if (!adapter.isConnected())
        return Outcome::NoLink;
    int unsent = 0;
    // unsent is a local captured by reference, so the connection is removed before the function
    // returns.
    const QMetaObject::Connection counting =
        QObject::connect(&adapter, &protocoladapter::sendFailed, [&unsent](const QString &, const QString &) { ++unsent; });
    sendWall(preset, adapter);
    if (preset.audio != 0)
        adapter.switchAudio(preset.audio);
    if (preset.resolution != Preset::NoResolution)
        adapter.setResolution(preset.resolution);
    if (!preset.routes.isEmpty())
        adapter.switchRoutes(preset.routes);
    QObject::disconnect(counting);
    // The link is checked again because a loss during the sends can leave later calls unsent.
    return unsent == 0 && adapter.isConnected() ? Outcome::Sent : Outcome::Incomplete;
}

void PresetRecall::sendWall(const Preset &preset, protocoladapter &adapter)
{
    if (preset.signal == Preset::Signal::Dp)
        adapter.selectDpSignal();
    else if (preset.signal != Preset::Signal::None)
        adapter.setInputSignal(int(preset.signal)); // HDMI1-4 are 1-4
    if (preset.hasWall)
        adapter.setSpliceModel(preset.rows, preset.columns, preset.rowGap, preset.columnGap);
}
