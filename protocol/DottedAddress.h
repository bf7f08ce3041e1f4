#pragma once

#include <QString>

// The rule of the panel's address fields for a network card's address, mask and gateway: four
// numbers 0-255 joined by dots, and nothing else (the device's command joins them with dots too).
namespace DottedAddress {

bool isValid(const QString &text);

} // namespace DottedAddress
