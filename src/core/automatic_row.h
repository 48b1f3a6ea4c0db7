#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "core/schedule_definition.h"
#include "core/schedule_file.h"
#include "core/view.h"
#include "store/settings/run_log.h"

// What the window's row of automatic backups shows, from what they were turned on with and
// the log of their runs. Pure.
namespace larkspan {

// The choice's entries in order, by index of AutomaticRow::choices.
enum class AutomaticChoice { off, daily, weekly, hourly };

// The row for `schedule` (nothing: off) and `runs` (oldest first) at `now`: failing where
// the last run failed or stopped (since the first of the failures that end the log, with the
// last one's reason), else the age of the last backup a run made since the schedule was
// turned on, else not yet. Off shows no state and no keep rules.
AutomaticRow automatic_row(const std::optional<ScheduleRecord>& schedule,
                           const std::vector<store::RunRecord>& runs,
                           std::chrono::system_clock::time_point now);

// The interval of the entry `index` of `row`'s choices; nothing for Off or an index past them.
std::optional<ScheduleInterval> chosen_interval(std::size_t index);

}  // namespace larkspan
