#include "cli/arguments.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

#include "cli/option_values.h"
#include "core/backup_age.h"
#include "core/schedule_definition.h"
#include "platform/process.h"

namespace larkspan::cli {

namespace {

struct CommandName {
    Command command;
    std::string_view name;
};
constexpr std::array<CommandName, 10> commands{{
    {Command::backup, "backup"},
    {Command::list, "list"},
    {Command::restore, "restore"},
    {Command::remove, "delete"},
    {Command::prune, "prune"},
    {Command::schedule, "schedule"},
    {Command::verify, "verify"},
    {Command::show, "show"},
    {Command::bookmarks, "bookmarks"},
    {Command::browsers, "browsers"},
}};

std::optional<Command> command_named(std::string_view name) {
    for (const auto& entry : commands) {
        if (entry.name == name) {
            return entry.command;
        }
    }
    return std::nullopt;
}

enum class Takes { nothing, value };

// An option, whether it takes a value (and what kind, for the message when it is missing),
// the commands it goes with (none: all), and why not with the others, where that helps.
struct OptionRule {
    std::string_view name;
    Takes takes;
    std::initializer_list<Command> commands;
    std::string_view value_kind = {};
    std::string_view why_not_others = {};
};
constexpr std::initializer_list<Command> keeping = {Command::backup, Command::prune,
                                                    Command::schedule};
// A schedule carries no backup folder.
constexpr std::initializer_list<Command> in_a_backup_folder = {
    Command::backup, Command::list,   Command::restore, Command::remove,
    Command::prune,  Command::verify, Command::show,    Command::bookmarks};
// A schedule is of a browser's own data folder.
constexpr std::initializer_list<Command> of_a_data_folder = in_a_backup_folder;
constexpr std::initializer_list<Command> ending_the_browser = {Command::backup, Command::restore};
const OptionRule option_rules[] = {
    {"--backup-root", Takes::value, in_a_backup_folder, "a folder",
     "automatic backups go to the saved backup folder"},
    {"--browser", Takes::value, {}, "a browser's id (larkspan browsers lists them)"},
    {"--data-folder", Takes::value, of_a_data_folder, "a folder",
     "automatic backups are of a browser's own data folder"},
    {"--with-caches", Takes::nothing, {Command::backup}},
    {"--no-reopen", Takes::nothing, ending_the_browser},
    {"--quiet", Takes::nothing, {}},
    {"--yes", Takes::nothing, {}},
    {"--help", Takes::nothing, {}},
    {"--version", Takes::nothing, {}},
    {"--json",
     Takes::nothing,
     {Command::list, Command::show, Command::bookmarks, Command::browsers}},
    {"--latest", Takes::nothing, {Command::restore, Command::show}},
    {"--profile",
     Takes::value,
     {Command::restore, Command::bookmarks},
     "a profile's folder, such as \"Profile 1\""},
    {"--html", Takes::value, {Command::bookmarks}, "a file"},
    {"--all", Takes::nothing, {Command::verify}},
    {"--if-browser-closed", Takes::nothing, {Command::backup}},
    {"--if-older-than", Takes::value, {Command::backup}, "a duration, such as 20h, 1d or 7d"},
    {"--scheduled", Takes::nothing, {Command::backup}},
    {"--at-log-out", Takes::nothing, {Command::backup}},
    {"--dry-run", Takes::nothing, {Command::prune}},
    {"--keep-last", Takes::value, keeping, "a number"},
    {"--keep-daily", Takes::value, keeping, "a number"},
    {"--keep-weekly", Takes::value, keeping, "a number"},
    {"--keep-monthly", Takes::value, keeping, "a number"},
    {"--keep-yearly", Takes::value, keeping, "a number"},
    {"--keep-free", Takes::value, keeping, "a size, such as 20GB"},
};

std::string_view long_name(std::string_view option) {
    if (option == "-h") {
        return "--help";
    }
    if (option == "-q") {
        return "--quiet";
    }
    if (option == "-y") {
        return "--yes";
    }
    return option;
}

const OptionRule* rule_of(std::string_view option) {
    for (const auto& rule : option_rules) {
        if (rule.name == option) {
            return &rule;
        }
    }
    return nullptr;
}

UsageError error(std::string message, std::optional<Command> command) {
    return {std::move(message), command};
}

// Sets what option `name`, given `value`, asks for.
void apply(Invocation& invocation, std::string_view name, const std::string& value) {
    if (name == "--backup-root") {
        invocation.backup_root = platform::path_from_argument(value);
    } else if (name == "--browser") {
        invocation.browser = value;
    } else if (name == "--data-folder") {
        invocation.data_folder = platform::path_from_argument(value);
    } else if (name == "--with-caches") {
        invocation.with_caches = true;
    } else if (name == "--no-reopen") {
        invocation.no_reopen = true;
    } else if (name == "--quiet") {
        invocation.quiet = true;
    } else if (name == "--yes") {
        invocation.yes = true;
    } else if (name == "--json") {
        invocation.json = true;
    } else if (name == "--profile") {
        invocation.profile = value;
    } else if (name == "--html") {
        invocation.html = platform::path_from_argument(value);
    } else if (name == "--latest") {
        invocation.latest = true;
    } else if (name == "--all") {
        invocation.all = true;
    } else if (name == "--if-browser-closed") {
        invocation.if_browser_closed = true;
    } else if (name == "--if-older-than") {
        invocation.if_older_than = parse_duration(name, value);
    } else if (name == "--scheduled") {
        invocation.scheduled = true;
    } else if (name == "--at-log-out") {
        invocation.at_log_out = true;
    } else if (name == "--dry-run") {
        invocation.dry_run = true;
    } else if (name == keep_free_option) {
        invocation.keep.free = parse_size(name, value);
    } else {
        set_keep_option(invocation.keep, name, value);
    }
}

// `bookmarks NAME --html FILE`, or `bookmarks diff OLDER [NEWER]`: the first operand "diff"
// is the comparison, unless --html asks for the bookmarks of a backup of that name.
std::optional<UsageError> take_bookmarks_operands(Invocation& invocation,
                                                  const std::vector<std::string>& operands) {
    const Command command = Command::bookmarks;
    if (!operands.empty() && operands[0] == "diff" && !invocation.html) {
        if (operands.size() < 2) {
            return error("name the older backup to compare: bookmarks diff OLDER [NEWER]", command);
        }
        if (operands.size() > 3) {
            return error("two backups at most: unexpected '" + operands[3] + "'", command);
        }
        invocation.diff = true;
        invocation.name = platform::path_from_argument(operands[1]);
        if (operands.size() == 3) {
            invocation.newer = platform::path_from_argument(operands[2]);
        }
        return std::nullopt;
    }
    if (operands.empty()) {
        return error("name the backup whose bookmarks to export, or give diff", command);
    }
    if (operands.size() > 1) {
        return error("one backup at a time: unexpected '" + operands[1] + "'", command);
    }
    if (!invocation.html) {
        return error("say where to write the bookmarks: --html FILE", command);
    }
    if (invocation.json) {
        return error("--json goes with bookmarks diff", command);
    }
    invocation.name = platform::path_from_argument(operands.front());
    return std::nullopt;
}

// The operands a command takes: restore, delete, verify and show a backup's name, bookmarks
// one or two, schedule a word.
std::optional<UsageError> take_operands(Invocation& invocation, Command command,
                                        const std::vector<std::string>& operands) {
    switch (command) {
        case Command::bookmarks:
            return take_bookmarks_operands(invocation, operands);
        case Command::restore:
        case Command::remove:
        case Command::show:
            if (operands.size() > 1) {
                return error("one backup at a time: unexpected '" + operands[1] + "'", command);
            }
            if (operands.empty() && !invocation.latest) {
                return error(
                    command == Command::restore ? "name the backup to restore, or give --latest"
                    : command == Command::show  ? "name the backup to show, or give --latest"
                                                : "name the backup to delete",
                    command);
            }
            if (!operands.empty() && invocation.latest) {
                return error("give a backup's name or --latest, not both", command);
            }
            if (!operands.empty()) {
                invocation.name = platform::path_from_argument(operands.front());
            }
            return std::nullopt;
        case Command::verify:
            if (operands.size() > 1) {
                return error("one backup, or --all: unexpected '" + operands[1] + "'", command);
            }
            if (!operands.empty() && invocation.all) {
                return error("give a backup's name or --all, not both", command);
            }
            if (!operands.empty()) {
                invocation.name = platform::path_from_argument(operands.front());
            }
            return std::nullopt;
        case Command::schedule:
            if (operands.size() > 1) {
                return error("unexpected argument '" + operands[1] + "'", command);
            }
            if (!operands.empty()) {
                if (operands[0] != "off" && !parse_interval(operands[0])) {
                    return error(
                        "schedule takes hourly, daily, weekly or off, not '" + operands[0] + "'",
                        command);
                }
                invocation.schedule = operands[0];
            }
            if (invocation.keep.any() && (!invocation.schedule || invocation.schedule == "off")) {
                return error("the keep options go with hourly, daily or weekly", command);
            }
            return std::nullopt;
        default:
            if (!operands.empty()) {
                return error("unexpected argument '" + operands.front() + "'", command);
            }
            return std::nullopt;
    }
}

}  // namespace

const char* command_name(Command command) {
    for (const auto& entry : commands) {
        if (entry.command == command) {
            return entry.name.data();
        }
    }
    return "larkspan";
}

std::variant<Invocation, UsageError> parse_arguments(const std::vector<std::string>& arguments) {
    Invocation invocation;
    if (arguments.empty()) {
        return invocation;
    }
    std::optional<Command> command;
    std::vector<std::string> operands;
    std::vector<std::pair<std::string_view, std::string>> options;
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (options_ended || argument.empty() || argument[0] != '-' || argument == "-") {
            if (!command) {
                command = command_named(argument);
                if (!command) {
                    return error("unknown command '" + argument + "'", std::nullopt);
                }
            } else {
                operands.push_back(argument);
            }
            continue;
        }
        if (argument == "--") {
            options_ended = true;
            continue;
        }
        std::string_view option = argument;
        std::optional<std::string> value;
        if (const auto equals = option.find('='); equals != std::string_view::npos) {
            value = std::string(option.substr(equals + 1));
            option = option.substr(0, equals);
        }
        const OptionRule* rule = rule_of(long_name(option));
        if (rule == nullptr) {
            return error("unknown option '" + std::string(option) + "'", command);
        }
        if (rule->takes == Takes::nothing && value) {
            return error("option " + std::string(rule->name) + " takes no value", command);
        }
        const std::string missing =
            std::string(rule->name) + " needs " + std::string(rule->value_kind);
        if (rule->takes == Takes::value && !value) {
            if (i + 1 == arguments.size()) {
                return error(missing, command);
            }
            value = arguments[++i];
        }
        if (rule->takes == Takes::value && value->empty()) {
            return error(missing, command);
        }
        options.emplace_back(rule->name, value.value_or(std::string()));
    }
    const auto given = [&options](std::string_view name) {
        return std::any_of(options.begin(), options.end(),
                           [name](const auto& option) { return option.first == name; });
    };
    if (given("--help")) {
        invocation.command = Command::help;
        invocation.help_for = command;
        return invocation;
    }
    if (given("--version")) {
        invocation.command = Command::version;
        return invocation;
    }
    if (!command) {
        return error("no command given", std::nullopt);
    }
    invocation.command = *command;
    for (const auto& [name, value] : options) {
        const OptionRule& rule = *rule_of(name);
        if (rule.commands.size() > 0 && std::find(rule.commands.begin(), rule.commands.end(),
                                                  *command) == rule.commands.end()) {
            std::string message = std::string(name) + " does not go with " + command_name(*command);
            if (!rule.why_not_others.empty()) {
                message += ": " + std::string(rule.why_not_others);
            }
            return error(message, command);
        }
        try {
            apply(invocation, name, value);
        } catch (const BadOptionValue& bad) {
            return error(bad.what(), command);
        }
    }
    if (auto wrong = take_operands(invocation, *command, operands)) {
        return *wrong;
    }
    if (invocation.at_log_out && !invocation.scheduled) {
        return error("--at-log-out goes with --scheduled: it is a run the system starts", command);
    }
    if (invocation.data_folder && !invocation.browser) {
        return error("--data-folder needs --browser, to say which browser's folder it is", command);
    }
    return invocation;
}

}  // namespace larkspan::cli
