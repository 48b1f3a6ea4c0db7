#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "core/browser_kinds.h"
#include "core/keep_policy.h"
#include "platform/notification.h"

// The words of automatic backups every front end shares: the notifications of the
// scheduled runs, and what the window says of how they stand. UTF-8.
namespace larkspan::text {

// How long ago, in the largest whole unit: "just now", "5 minutes ago", "1 hour ago",
// "3 hours ago", "2 days ago", "3 weeks ago". A moment ahead counts as just now.
std::string time_ago(std::chrono::seconds age);
// The same without "ago": "2 days", "1 hour"; "less than a minute".
std::string time_span(std::chrono::seconds span);

// Beside the choice of automatic backups: "Last automatic backup 3 hours ago", "Not yet",
// "Failing since 2 days: <reason>"; the line of the keep rules: "Keeps 7 daily, 4 weekly",
// "Keeps every backup".
std::string last_automatic_backup(std::chrono::seconds age);
inline constexpr const char* no_automatic_backup_yet = "Not yet";
std::string automatic_failing(std::chrono::seconds span, const std::string& reason);
std::string automatic_keeps(const KeepRules& rules);

// The keys of the answers of a notification that asks for a backup.
inline constexpr const char* back_up_now_action = "backup-now";
inline constexpr const char* later_action = "later";

// A backup of `browser` is due, `age` after the newest (nothing: there is none): "A backup
// of Chrome is due (last one 2 days ago). Back up now? Chrome will close for a few seconds
// and reopen with your tabs.", with "Back up now" and "Later".
platform::Notification due_notification(const BrowserKind& browser,
                                        std::optional<std::chrono::seconds> age);
// An automatic backup of `browser` failed for `reason`.
platform::Notification failure_notification(const BrowserKind& browser, const std::string& reason);

// What the log says of a run that found the browser open and asked, as the answer went.
std::string asked_note(const platform::NotificationReply& reply);

}  // namespace larkspan::text
