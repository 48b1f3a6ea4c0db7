/*
 * Builds the wording for automatic backups: ages, the state of the schedule, notifications and log
 * notes. The ages all go through time_span, which picks one unit and rounds down. The notification
 * for a due backup and the note about its answer share the action keys, so the two must change
 * together.
 */
#include "core/automatic_texts.h"

namespace larkspan::text {

namespace {

using std::chrono::seconds;

struct Unit {
    seconds length;
    const char* one;
    const char* many;
};

// Must stay largest first, because time_span takes the first unit that fits.
constexpr Unit units[] = {
    {seconds{7 * 24 * 3600}, "week", "weeks"},
    {seconds{24 * 3600}, "day", "days"},
    {seconds{3600}, "hour", "hours"},
    {seconds{60}, "minute", "minutes"},
};

}  // namespace

std::string time_span(seconds span) {
    for (const Unit& unit : units) {
        if (span >= unit.length) {
            // Whole units only: 90,000 seconds are 25 hours and give "1 day", and 13 days give "1
            // week".
            const auto count = span / unit.length;
            return std::to_string(count) + " " + (count == 1 ? unit.one : unit.many);
        }
    }
    return "less than a minute";
}

std::string time_ago(seconds age) {
    // Also catches negative ages, and keeps "less than a minute ago" from being written.
    if (age < seconds{60}) {
        return "just now";
    }
    return time_span(age) + " ago";
}

std::string last_automatic_backup(seconds age) {
    return "Last automatic backup " + time_ago(age);
}

std::string automatic_failing(seconds span, const std::string& reason) {
    // With no reason the colon is left out as well.
    return "Failing since " + time_span(span) + (reason.empty() ? "" : ": " + reason);
}

std::string automatic_keeps(const KeepRules& rules) {
    return rules.any() ? "Keeps " + keep_rules_text(rules) : "Keeps every backup";
}

// An empty age means no backup exists yet, and the text then says "none made yet" in place of an
// age.
platform::Notification due_notification(const BrowserKind& browser, std::optional<seconds> age) {
    const std::string name(browser.short_name);
    return {"A backup of " + name + " is due",
            "A backup of " + name + " is due (" +
                (age ? "last one " + time_ago(*age) : std::string("none made yet")) +
                "). Back up now? " + name +
                " will close for a few seconds and reopen with your tabs.",
            {{back_up_now_action, "Back up now"}, {later_action, "Later"}}};
}

platform::Notification failure_notification(const BrowserKind& browser, const std::string& reason) {
    const std::string name(browser.short_name);
    // The reason is the whole body, and the empty list offers no answers.
    return {"The automatic backup of " + name + " failed", reason, {}};
}

std::string asked_note(const platform::NotificationReply& reply) {
    using Kind = platform::NotificationReply::Kind;
    switch (reply.kind) {
        case Kind::chosen:
            // Any chosen action other than back_up_now_action is logged as "Later".
            return reply.action == back_up_now_action ? "A backup was due: asked, \"Back up now\""
                                                      : "A backup was due: asked, \"Later\"";
        case Kind::dismissed:
            return "A backup was due: asked, the notification was closed";
        case Kind::unanswered:
            return "A backup was due: asked, no answer";
        case Kind::unavailable:
            break;
    }
    return "A backup was due, but no notification could be shown: " + reply.why;
}

}  // namespace larkspan::text
