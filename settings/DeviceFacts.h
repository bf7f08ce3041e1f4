#pragma once

// What the matrix switcher is, named once for the panel, matrixctl and the tests.
namespace DeviceFacts {

constexpr int InputCount = 5;    // four inputs and the "4 Channels" box (input 5)
constexpr int OutputCount = 16;
constexpr int OneByOneCount = 4; // "One By One" shows inputs 1-4 on outputs 1-4
constexpr int WallSideMax = 15;  // rows and columns share one byte, four bits each
constexpr int GapMax = 255;
constexpr int AddressCount = 16; // display addresses of the wall, one bit each in the turn mask
constexpr int AudioCount = 4;
constexpr int WallHdmiCount = 4; // the wall's input signals HDMI1 to HDMI4, besides DP
constexpr int BaudRates[] = {9600, 115200};
constexpr const char *DefaultBaud = "9600";
constexpr const char *DefaultNetPort = "6800";
constexpr const char *FactoryCardIp = "192.168.1.168"; // where a new or reset network card answers

} // namespace DeviceFacts
