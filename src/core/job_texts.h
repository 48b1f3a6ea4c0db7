#pragma once

#include <string>

#include "core/larkspan.h"

namespace larkspan {

// What a job says when it fails or is stopped.
struct Larkspan::JobTexts {
    std::string failure_status;
    std::string failure_title;
    std::string stopped_status;
};

}  // namespace larkspan
