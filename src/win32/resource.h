#pragma once

// Resource identifiers shared by larkspan.rc and the code.
#define IDI_LARKSPAN 1
