#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/backup/backup_name.h"

// Which backups a prune keeps. Pure: it looks at what it is given only, never at the disk
// or the clock.
namespace larkspan {

// How many backups each rule keeps; 0 means the rule is not given.
struct KeepRules {
    int last = 0;     // the newest N backups
    int daily = 0;    // the newest backup of each of the N most recent days that have one
    int weekly = 0;   // the same for ISO weeks (Monday to Sunday, the ISO week's year)
    int monthly = 0;  // ... calendar months
    int yearly = 0;   // ... calendar years
    // The space rule: the bytes to keep free on the disk of the backup folder. Once that
    // is short, the oldest backups the program made go, whatever the rules above say, but
    // never the newest. 0: not given.
    std::uintmax_t free = 0;

    // Whether a rule that counts backups is given.
    bool counts() const { return last > 0 || daily > 0 || weekly > 0 || monthly > 0 || yearly > 0; }
    // Whether any rule is given. With none, a prune removes nothing.
    bool any() const { return counts() || free > 0; }
    bool operator==(const KeepRules&) const = default;
};

// Why a backup is kept.
enum class KeepReason {
    last,
    daily,
    weekly,
    monthly,
    yearly,
    newest,               // the newest backup the program made: always kept
    not_made,             // not named as the program names backups (put there by hand)
    no_manifest,          // named so, but without the program's manifest: not made by it
    unreadable_manifest,  // its manifest cannot be read, so who made it cannot be told
    in_use,               // the caller said it must stay, such as the one a restore reads from
    no_rules,             // no rule was given
};

// One backup as the policy sees it.
struct PolicyBackup {
    // When a backup the program made was made: the moment, which orders them, and its
    // local date and time, whose days, weeks, months and years the rules count.
    struct Made {
        std::chrono::sys_seconds moment;
        store::BackupStamp local;
    };

    std::string name;
    // Set only for a backup a prune may remove: one the program made.
    std::optional<Made> made;
    bool in_use = false;
    // Why one without `made` stays: not_made, no_manifest or unreadable_manifest.
    KeepReason stays_for = KeepReason::not_made;
};

struct KeepDecision {
    std::vector<KeepReason> reasons;  // each reason that keeps it, in KeepReason order
    // Taken by the space rule: removed whatever the reasons say.
    bool for_space = false;

    bool keep() const { return !reasons.empty() && !for_space; }
};

// A decision for each of `backups`, in the order given (which need not be sorted). A
// backup is kept when any reason keeps it; every rule looks at all made backups, newest
// first by moment (one moment: by name), on its own. Days, weeks, months and years are
// those of the local times. Removing the backups this decides to remove and asking again
// removes nothing more: a prune cut off half way decides the same on its next run.
std::vector<KeepDecision> decide_keeps(const std::vector<PolicyBackup>& backups,
                                       const KeepRules& rules);

// The order in which the space rule may take backups: the indices of the made backups,
// oldest first by moment (one moment: by name), without the newest and without any in
// use.
std::vector<std::size_t> space_candidates(const std::vector<PolicyBackup>& backups);

// The largest count a rule takes; more backups than that are never listed.
inline constexpr int max_keep_count = 100'000;

// The option of the space rule: "--keep-free".
inline constexpr std::string_view keep_free_option = "--keep-free";
// `text` as a SIZE: a number, whole or with a decimal point, and a unit, B, KB, MB, GB or
// TB (of 1024; "K", "M", "G", "T" and "KiB"... alike, in any case): "20GB", "1.5TB",
// "500MB". Above zero, at most 1024 PB; nothing otherwise.
std::optional<std::uintmax_t> size_amount(std::string_view text);
// `bytes` as a SIZE that size_amount reads back exactly, in the largest unit that divides
// it: "20GB", "1536MB", "100B".
std::string size_argument(std::uintmax_t bytes);

// Whether `option` names a keep rule: "--keep-last", "--keep-daily", "--keep-weekly",
// "--keep-monthly" or "--keep-yearly".
bool is_keep_option(std::string_view option);
// Sets the rule `option` names to `count`; false, changing nothing, for any other option.
bool set_keep_rule(KeepRules& rules, std::string_view option, int count);
// `text` as a rule's count: a whole number from 0 to max_keep_count; nothing otherwise.
std::optional<int> keep_count(std::string_view text);

// The options that give `rules`, for an argument list: {"--keep-daily", "7", ...,
// "--keep-free", "20GB"}, only the rules given, in the order of KeepRules.
std::vector<std::string> keep_arguments(const KeepRules& rules);

// Texts for the user.

// "last", "daily", ..., "newest backup", "not made by the program", "no manifest: not made
// by the program", "manifest unreadable: who made it is unknown", "in use", "no keep rule
// given".
std::string keep_reason_text(KeepReason reason);

// The rules in words: "the last 3, 7 daily, 4 weekly, 20 GB free", or "no keep rule" when
// none.
std::string keep_rules_text(const KeepRules& rules);

}  // namespace larkspan
