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

// The indices of the made backups, newest first by moment, then by name.
std::vector<std::size_t> made_newest_first(const std::vector<PolicyBackup>& backups) {
    std::vector<std::size_t> made;
    for (std::size_t i = 0; i < backups.size(); ++i) {
        if (backups[i].made) {
            made.push_back(i);
        }
    }
    std::sort(made.begin(), made.end(), [&](std::size_t a, std::size_t b) {
        if (backups[a].made->moment != backups[b].made->moment) {
            return backups[a].made->moment > backups[b].made->moment;
        }
        return backups[a].name > backups[b].name;
    });
    return made;
}

}  // namespace

std::vector<KeepDecision> decide_keeps(const std::vector<PolicyBackup>& backups,
                                       const KeepRules& rules) {
    std::vector<KeepDecision> decisions(backups.size());
    for (std::size_t i = 0; i < backups.size(); ++i) {
        if (backups[i].in_use) {
            decisions[i].reasons.push_back(KeepReason::in_use);
        }
        if (!backups[i].made) {
            decisions[i].reasons.push_back(backups[i].stays_for);
        }
    }
    const std::vector<std::size_t> made = made_newest_first(backups);
    if (!made.empty()) {
        decisions[made.front()].reasons.push_back(KeepReason::newest);
    }
    if (!rules.counts()) {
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

std::vector<std::size_t> space_candidates(const std::vector<PolicyBackup>& backups) {
    std::vector<std::size_t> made = made_newest_first(backups);
    if (!made.empty()) {
        made.erase(made.begin());  // the newest always stays
    }
    std::erase_if(made, [&](std::size_t i) { return backups[i].in_use; });
    std::reverse(made.begin(), made.end());
    return made;
}

namespace {

struct SizeUnit {
    std::string_view name;
    std::uintmax_t bytes;
};

// Longest first, so "KB" is not read as "K" and a stray "B".
constexpr SizeUnit size_units[] = {
    {"KIB", 1ULL << 10},
    {"MIB", 1ULL << 20},
    {"GIB", 1ULL << 30},
    {"TIB", 1ULL << 40},
    {"KB", 1ULL << 10},
    {"MB", 1ULL << 20},
    {"GB", 1ULL << 30},
    {"TB", 1ULL << 40},
    {"K", 1ULL << 10},
    {"M", 1ULL << 20},
    {"G", 1ULL << 30},
    {"T", 1ULL << 40},
    {"B", 1},
};

constexpr std::uintmax_t largest_size = 1ULL << 60;  // 1024 PB

const KeepOption* keep_option(std::string_view option) {
    const auto found = std::find_if(std::begin(keep_options), std::end(keep_options),
                                    [&](const KeepOption& o) { return o.name == option; });
    return found == std::end(keep_options) ? nullptr : found;
}

}  // namespace

std::optional<std::uintmax_t> size_amount(std::string_view text) {
    std::size_t digits_end = 0;
    while (digits_end < text.size() &&
           ((text[digits_end] >= '0' && text[digits_end] <= '9') || text[digits_end] == '.')) {
        ++digits_end;
    }
    const std::string_view number = text.substr(0, digits_end);
    std::string unit_text(text.substr(digits_end));
    if (!unit_text.empty() && unit_text.front() == ' ') {
        unit_text.erase(0, 1);
    }
    for (char& c : unit_text) {
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    const auto unit = std::find_if(std::begin(size_units), std::end(size_units),
                                   [&](const SizeUnit& u) { return u.name == unit_text; });
    const auto point = number.find('.');
    const std::string_view whole = number.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : number.substr(point + 1);
    if (unit == std::end(size_units) || whole.empty() || whole.size() > 7 ||
        fraction.find('.') != std::string_view::npos || fraction.size() > 6 ||
        (point != std::string_view::npos && fraction.empty())) {
        return std::nullopt;
    }
    std::uintmax_t whole_count = 0;
    std::from_chars(whole.data(), whole.data() + whole.size(), whole_count);
    std::uintmax_t fraction_count = 0;
    std::uintmax_t scale = 1;
    for (const char digit : fraction) {
        fraction_count = fraction_count * 10 + static_cast<std::uintmax_t>(digit - '0');
        scale *= 10;
    }
    // At most 7 digits before the point and 6 after, so nothing here overflows.
    if (whole_count > largest_size / unit->bytes) {
        return std::nullopt;
    }
    const std::uintmax_t bytes = whole_count * unit->bytes +
                                 (unit->bytes / scale) * fraction_count +
                                 (unit->bytes % scale) * fraction_count / scale;
    if (bytes == 0 || bytes > largest_size) {
        return std::nullopt;
    }
    return bytes;
}

std::string size_argument(std::uintmax_t bytes) {
    for (const char* unit : {"TB", "GB", "MB", "KB"}) {
        const auto found = std::find_if(std::begin(size_units), std::end(size_units),
                                        [&](const SizeUnit& u) { return u.name == unit; });
        if (bytes >= found->bytes && bytes % found->bytes == 0) {
            return std::to_string(bytes / found->bytes) + unit;
        }
    }
    return std::to_string(bytes) + "B";
}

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
    if (rules.free > 0) {
        arguments.emplace_back(keep_free_option);
        arguments.push_back(size_argument(rules.free));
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
    if (rules.free > 0) {
        parts.push_back(store::format_size(rules.free) + " free");
    }
    if (parts.empty()) {
        return "no keep rule";
    }
    return std::accumulate(
        std::next(parts.begin()), parts.end(), parts.front(),
        [](std::string all, const std::string& part) { return std::move(all) + ", " + part; });
}

}  // namespace larkspan
