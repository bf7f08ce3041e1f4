#pragma once

#include <QtGlobal>

#include <array>

// What the simulated switcher keeps: everything the panel's frames set and its status replies
// report. Inputs and outputs count from 0, as in the frames.
struct SwitcherState
{
    enum class Group { Splice, Matrix };
    static constexpr int OutputCount = 16;

    std::array<int, OutputCount> routes{}; // for each output, the input it shows
    int rows = 1;
    int columns = 1;
    int rowGap = 0;
    int columnGap = 0;
    int turnMask = 0;        // bit n-1 set: the display at physical address n is turned
    bool addressDisplay = false;
    quint8 inputSignal = 0;  // the device's signal code: 00 HDMI1, 03 HDMI2, 02 HDMI3, 01 HDMI4, 05 DP
    int audio = 1;           // UA1 to UA4
    int resolution = 3;      // index into the output resolution list
    Group lastGroup = Group::Splice;
};
