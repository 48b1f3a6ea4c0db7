#pragma once

#include <string>

#include "core/larkspan.h"

namespace larkspan {

// What a job says when it fails or is stopped.
struct Larkspan::JobTexts {
    std::string failure_status;
    std::string failure_title;
    std::string failure_sentence;  // before a blank line and the failure's description
    std::string stopped_status;
};

}  // namespace larkspan
