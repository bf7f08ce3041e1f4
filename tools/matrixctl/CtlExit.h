#pragma once

// Exit statuses of matrixctl, the contract scripts rely on.
namespace CtlExit {

constexpr int Done = 0;
constexpr int Failed = 1;   // the link could not be opened or was lost, the device did not answer, or
                            // presets.json could not be written
constexpr int BadInput = 2; // nothing was sent
constexpr int RoutesUnknown = 3; // the device's routes could not be read and a route command would
                                 // have set outputs it does not name; no command was sent

} // namespace CtlExit
