/*
 * Defines lcService; info and above show by default, debug stays off.
 */
#include "ServiceLog.h"

Q_LOGGING_CATEGORY(lcService, "matrix.service", QtInfoMsg)
