#pragma once

#include <QString>

// The name for a copy of a file kept beside it rather than lost: "<file>.<kind>-yyyyMMdd-hhmmss",
// with "-2", "-3"... added when copies of the same kind are made within one second.
class AsideName
{
public:
    // How many copies one second may take before no name is given.
    static constexpr int MaxPerSecond = 100;

    // A name no file has yet; empty when all MaxPerSecond are taken.
    static QString next(const QString &filePath, const QString &kind);
};
