#pragma once

#include "settings/Preset.h"

class protocoladapter;

// Sends a preset through the protocol adapter as the panel's own controls would, each frame paced
// as usual, in this order: the input signal, the wall layout, the audio, the resolution, and last
// the whole route table in one route-table frame. The wall settings go first so that the one
// matrix-select frame the routes then need comes once, and the device ends in the matrix group,
// as after a "Switch". Parts the preset does not hold are not sent.
class PresetRecall
{
public:
    enum class Outcome { Sent, NoLink, Incomplete };

    // Incomplete: the link refused some of the commands (the adapter said which).
    static Outcome recall(const Preset &preset, protocoladapter &device);
    // On the panels' own device.
    static Outcome recall(const Preset &preset);

private:
    static void sendWall(const Preset &preset, protocoladapter &device);
};
