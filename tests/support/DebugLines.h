#pragma once

#include <QLoggingCategory>

// The program's debug lines are off unless asked for: a suite that checks them asks for them.
inline void showDebugLines()
{
    QLoggingCategory::setFilterRules(QStringLiteral("matrix.debug=true"));
}
