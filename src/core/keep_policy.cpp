#include "core/keep_policy.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <functional>
#include <numeric>

#include "store/text/size_text.h"
#include "store/tree/folder_size.h"

namespace larkspan {

namespace {

using Stamp = store::BackupStamp;

std::chrono::sys_days day_of(const Stamp& stamp) {
    return std::chrono::sys_days{std::chrono::year{stamp.year} /
                                 static_cast<unsigned>(stamp.month) /
                                 static_cast<unsigned>(stamp.day)};
}

// The ISO week: weeks start on Monday, and a week belongs to the year of its Thursday.
std::int64_t iso_week_key(const Stamp& stamp) {
    const std::chrono::sys_days day = day_of(stamp);
    const unsigned from_monday = std::chrono::weekday{day}.iso_encoding() - 1;
    const std::chrono::sys_days thursday =
        day - std::chrono::days{from_monday} + std::chrono::days{3};
    const std::chrono::year_month_day thursday_date{thursday};
    const std::chrono::sys_days year_start{thursday_date.year() / 1 / 1};
    const auto week = (thursday - year_start).count() / 7 + 1;
    return static_cast<std::int64_t>(static_cast<int>(thursday_date.year())) * 100 + week;
}

std::int64_t day_key(const Stamp& s) {
    return (static_cast<std::int64_t>(s.year) * 100 + s.month) * 100 + s.day;
}
std::int64_t month_key(const Stamp& s) {
    return static_cast<std::int64_t>(s.year) * 100 + s.month;
}
std::int64_t year_key(const Stamp& s) {
    return s.year;
}

struct PeriodRule {
    KeepReason reason;
    int count;
    std::function<std::int64_t(std::size_t)> period;  // of the backup at an index
};

struct KeepOption {
    std::string_view name;
    int KeepRules::*rule;
};

constexpr KeepOption keep_options[] = {
    {"--keep-last", &KeepRules::last},     {"--keep-daily", &KeepRules::daily},
    {"--keep-weekly", &KeepRules::weekly}, {"--keep-monthly", &KeepRules::monthly},
    {"--keep-yearly", &KeepRules::yearly},
};

}  // namespace

std::vector<KeepDecision> decide_keeps(const std::vector<PolicyBackup>& backups,
                                       const KeepRules& rules) {
    std::vector<KeepDecision> decisions(backups.size());
    std::vector<std::size_t> made;  // indices of made backups, newest first
    for (std::size_t i = 0; i < backups.size(); ++i) {
        if (backups[i].in_use) {
            decisions[i].reasons.push_back(KeepReason::in_use);
        }
        if (backups[i].made) {
            made.push_back(i);
        } else {
            decisions[i].reasons.push_back(backups[i].stays_for);
        }
    }
    std::sort(made.begin(), made.end(), [&](std::size_t a, std::size_t b) {
        if (backups[a].made->moment != backups[b].made->moment) {
            return backups[a].made->moment > backups[b].made->moment;
        }
        return backups[a].name > backups[b].name;
    });
    if (!made.empty()) {
        decisions[made.front()].reasons.push_back(KeepReason::newest);
    }
    if (!rules.any()) {
        for (auto& decision : decisions) {
            decision.reasons.push_back(KeepReason::no_rules);
        }
    } else {
        const auto stamp_period = [&](std::int64_t (*key)(const Stamp&)) {
            return [&backups, key](std::size_t i) { return key(backups[i].made->local); };
        };
        const PeriodRule period_rules[] = {
            // Every backup is a period of its own for "last".
            {KeepReason::last, rules.last, [](std::size_t i) { return std::int64_t(i); }},
            {KeepReason::daily, rules.daily, stamp_period(day_key)},
            {KeepReason::weekly, rules.weekly, stamp_period(iso_week_key)},
            {KeepReason::monthly, rules.monthly, stamp_period(month_key)},
            {KeepReason::yearly, rules.yearly, stamp_period(year_key)},
        };
        for (const PeriodRule& rule : period_rules) {
            // Newest first, so each period's first backup is its newest, and the periods
            // come most recent first.
            int kept = 0;
            std::optional<std::int64_t> current;
            for (const std::size_t i : made) {
                if (kept >= rule.count) {
                    break;
                }
                const std::int64_t period = rule.period(i);
                if (period == current) {
                    continue;
                }
                current = period;
                decisions[i].reasons.push_back(rule.reason);
                ++kept;
            }
        }
    }
    for (auto& decision : decisions) {
        std::sort(decision.reasons.begin(), decision.reasons.end());
    }
    return decisions;
}

namespace {

const KeepOption* keep_option(std::string_view option) {
    const auto found = std::find_if(std::begin(keep_options), std::end(keep_options),
                                    [&](const KeepOption& o) { return o.name == option; });
    return found == std::end(keep_options) ? nullptr : found;
}

}  // namespace

bool is_keep_option(std::string_view option) {
    return keep_option(option) != nullptr;
}

bool set_keep_rule(KeepRules& rules, std::string_view option, int count) {
    const KeepOption* found = keep_option(option);
    if (found == nullptr) {
        return false;
    }
    rules.*(found->rule) = count;
    return true;
}

std::optional<int> keep_count(std::string_view text) {
    int count = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || count < 0 ||
        count > max_keep_count) {
        return std::nullopt;
    }
    return count;
}

std::vector<std::string> keep_arguments(const KeepRules& rules) {
    std::vector<std::string> arguments;
    for (const KeepOption& option : keep_options) {
        if (rules.*(option.rule) > 0) {
            arguments.emplace_back(option.name);
            arguments.push_back(std::to_string(rules.*(option.rule)));
        }
    }
    return arguments;
}

std::string keep_reason_text(KeepReason reason) {
    switch (reason) {
        case KeepReason::last:
            return "last";
        case KeepReason::daily:
            return "daily";
        case KeepReason::weekly:
            return "weekly";
        case KeepReason::monthly:
            return "monthly";
        case KeepReason::yearly:
            return "yearly";
        case KeepReason::newest:
            return "newest backup";
        case KeepReason::not_made:
            return "not made by the program";
        case KeepReason::no_manifest:
            return "no manifest: not made by the program";
        case KeepReason::unreadable_manifest:
            return "manifest unreadable: who made it is unknown";
        case KeepReason::in_use:
            return "in use";
        case KeepReason::no_rules:
            return "no keep rule given";
    }
    return "kept";
}

std::string keep_rules_text(const KeepRules& rules) {
    std::vector<std::string> parts;
    if (rules.last > 0) {
        parts.push_back("the last " + std::to_string(rules.last));
    }
    const std::pair<int, const char*> periods[] = {{rules.daily, " daily"},
                                                   {rules.weekly, " weekly"},
                                                   {rules.monthly, " monthly"},
                                                   {rules.yearly, " yearly"}};
    for (const auto& [count, word] : periods) {
        if (count > 0) {
            parts.push_back(std::to_string(count) + word);
        }
    }
    if (parts.empty()) {
        return "no keep rule";
    }
    return std::accumulate(
        std::next(parts.begin()), parts.end(), parts.front(),
        [](std::string all, const std::string& part) { return std::move(all) + ", " + part; });
}

}  // namespace larkspan
