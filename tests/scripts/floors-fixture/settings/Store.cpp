#include "Store.h"
#include "../protocol/Link.h"
#include <QString>
