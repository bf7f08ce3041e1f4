#pragma once

#include <QLoggingCategory>

// The program's debug lines (link details, replies, file fallbacks). Off by default so a terminal
// stays quiet; QT_LOGGING_RULES="matrix.debug=true" turns them on.
Q_DECLARE_LOGGING_CATEGORY(lcMatrix)
