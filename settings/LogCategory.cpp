#include "LogCategory.h"

// The rule "matrix.debug=true" names this category's debug level: the category itself is "matrix".
Q_LOGGING_CATEGORY(lcMatrix, "matrix", QtInfoMsg)
