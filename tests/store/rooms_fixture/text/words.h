#pragma once
// A room that reaches above the store.
#include "core/texts.h"
