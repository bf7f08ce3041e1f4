/*
 * Declares an empty Link class and includes the settings Store header.
 */
#pragma once

#include "settings/Store.h"

class Link {};
