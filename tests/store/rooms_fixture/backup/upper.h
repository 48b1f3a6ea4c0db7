#pragma once
// A room above that links the one below, but not its own headers.
#include "store/text/native/rules.h"
#include "store/text/words.h"
