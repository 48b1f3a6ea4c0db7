#pragma once

#include <QString>

#include "window/larkspan.h"

namespace larkspan {

// Thrown inside a job when the user has chosen to stop it (closing the window).
struct JobStopped {};

struct Larkspan::JobTexts {
    QString failure_status;
    QString failure_title;
    QString stopped_status;
};

}  // namespace larkspan
