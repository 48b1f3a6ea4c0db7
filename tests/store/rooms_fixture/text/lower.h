#pragma once
// A lower room that reaches up.
#include "store/backup/upper.h"
