/*
 * Works out the row for automatic backups from the schedule, the run log and the current time.
 * Without a schedule the row has just its choices. With one, a failure at the end of the log takes
 * precedence, and otherwise the newest backup made under this schedule sets the state. The numbers
 * of AutomaticChoice double as positions in the choices, so the two orders must stay the same.
 */
#include "core/automatic_row.h"

#include "core/automatic_texts.h"
#include "core/texts.h"

namespace larkspan {

namespace {

using std::chrono::duration_cast;
using std::chrono::seconds;

bool failed(store::RunOutcome outcome) {
    return outcome == store::RunOutcome::failed || outcome == store::RunOutcome::stopped;
}

bool made_backup(store::RunOutcome outcome) {
    return outcome == store::RunOutcome::backed_up || outcome == store::RunOutcome::backed_up_skips;
}

std::size_t index_of(ScheduleInterval interval) {
    switch (interval) {
        case ScheduleInterval::daily:
            return static_cast<std::size_t>(AutomaticChoice::daily);
        case ScheduleInterval::weekly:
            return static_cast<std::size_t>(AutomaticChoice::weekly);
        case ScheduleInterval::hourly:
            break;
    }
    return static_cast<std::size_t>(AutomaticChoice::hourly);
}

}  // namespace

AutomaticRow automatic_row(const std::optional<ScheduleRecord>& schedule,
                           const std::vector<store::RunRecord>& runs,
                           std::chrono::system_clock::time_point now) {
    AutomaticRow row;
    row.choices = {text::automatic_off, text::automatic_daily, text::automatic_weekly};
    if (!schedule) {
        return row;
    }
    // Hourly is offered only while it is the interval in use. It comes last, so leaving it out
    // moves no other entry.
    if (schedule->settings.interval == ScheduleInterval::hourly) {
        row.choices.emplace_back(text::automatic_hourly);
    }
    row.chosen = index_of(schedule->settings.interval);
    row.keep = text::automatic_keeps(schedule->settings.keep);
    row.state = text::no_automatic_backup_yet;
    // Walks back over the unbroken failures at the end of the log. For backed_up, failed, stopped,
    // failed, `first` goes from 3 to 1; the time counts from run 1 and the reason comes from run
    // 3.
    if (!runs.empty() && failed(runs.back().outcome)) {
        auto first = runs.size() - 1;
        while (first > 0 && failed(runs[first - 1].outcome)) {
            --first;
        }
        row.failing = true;
        row.state = text::automatic_failing(duration_cast<seconds>(now - runs[first].time),
                                            runs.back().message);
        return row;
    }
    // Newest first, so the first backup found is the latest. Runs that made none are passed over,
    // and with no match the state stays "not yet".
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        if (run->time < schedule->since) {
            break;  // a run of an earlier schedule
        }
        if (made_backup(run->outcome)) {
            row.state = text::last_automatic_backup(duration_cast<seconds>(now - run->time));
            break;
        }
    }
    return row;
}

std::optional<ScheduleInterval> chosen_interval(std::size_t index) {
    // An index past the entries matches no case and gives nothing, as Off does.
    switch (static_cast<AutomaticChoice>(index)) {
        case AutomaticChoice::daily:
            return ScheduleInterval::daily;
        case AutomaticChoice::weekly:
            return ScheduleInterval::weekly;
        case AutomaticChoice::hourly:
            return ScheduleInterval::hourly;
        case AutomaticChoice::off:
            break;
    }
    return std::nullopt;
}

}  // namespace larkspan
