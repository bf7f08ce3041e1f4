#include "LogCategory.h"

Q_LOGGING_CATEGORY(lcMatrix, "matrix.debug", QtInfoMsg)
