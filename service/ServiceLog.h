#pragma once

#include <QLoggingCategory>

// What the service's listeners log: clients dropped or refused, the mDNS advert. Warnings and
// notes show on standard error (journald keeps them under matrixd); "matrix.service.debug=true"
// adds the details.
Q_DECLARE_LOGGING_CATEGORY(lcService)
