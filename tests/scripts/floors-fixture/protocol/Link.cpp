#include "Link.h"
#include "../settings/Store.h"
