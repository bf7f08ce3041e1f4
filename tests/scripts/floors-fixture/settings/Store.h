/*
 * Declares an empty Store class and includes the protocol Link header.
 */
#pragma once

#include "protocol/Link.h"

class Store {};
