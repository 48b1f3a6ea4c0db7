#include "cli/arguments.h"

#include <array>
#include <string_view>

#include "platform/arguments.h"

namespace larkspan::cli {

namespace {

struct CommandName {
    Command command;
    std::string_view name;
};
constexpr std::array<CommandName, 4> commands{{
    {Command::backup, "backup"},
    {Command::list, "list"},
    {Command::restore, "restore"},
    {Command::remove, "delete"},
}};

std::optional<Command> command_named(std::string_view name) {
    for (const auto& entry : commands) {
        if (entry.name == name) {
            return entry.command;
        }
    }
    return std::nullopt;
}

UsageError error(std::string message, std::optional<Command> command) {
    return {std::move(message), command};
}

// Whether `option` may go with `command`.
bool allowed(std::string_view option, Command command) {
    if (option == "--json") {
        return command == Command::list;
    }
    if (option == "--latest") {
        return command == Command::restore;
    }
    return true;  // the common options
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
    std::vector<std::string> options;
    bool help = false;
    bool version = false;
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
        if (option == "--backup-root") {
            if (!value) {
                if (i + 1 == arguments.size()) {
                    return error("--backup-root needs a folder", command);
                }
                value = arguments[++i];
            }
            if (value->empty()) {
                return error("--backup-root needs a folder", command);
            }
            invocation.backup_root = platform::path_from_argument(*value);
            continue;
        }
        if (value) {
            return error("option " + std::string(option) + " takes no value", command);
        }
        if (option == "--help" || option == "-h") {
            help = true;
        } else if (option == "--version") {
            version = true;
        } else if (option == "--quiet" || option == "-q") {
            invocation.quiet = true;
        } else if (option == "--yes" || option == "-y") {
            invocation.yes = true;
        } else if (option == "--json" || option == "--latest") {
            options.emplace_back(option);
        } else {
            return error("unknown option '" + argument + "'", command);
        }
    }
    if (help) {
        invocation.command = Command::help;
        invocation.help_for = command;
        return invocation;
    }
    if (version) {
        invocation.command = Command::version;
        return invocation;
    }
    if (!command) {
        return error("no command given", std::nullopt);
    }
    invocation.command = *command;
    for (const auto& option : options) {
        if (!allowed(option, *command)) {
            return error(option + " does not go with " + command_name(*command), command);
        }
        (option == "--json" ? invocation.json : invocation.latest) = true;
    }
    const bool names_a_backup = *command == Command::restore || *command == Command::remove;
    if (!names_a_backup && !operands.empty()) {
        return error("unexpected argument '" + operands.front() + "'", command);
    }
    if (names_a_backup) {
        if (operands.size() > 1) {
            return error("one backup at a time: unexpected '" + operands[1] + "'", command);
        }
        if (operands.empty() && !invocation.latest) {
            return error(*command == Command::restore
                             ? "name the backup to restore, or give --latest"
                             : "name the backup to delete",
                         command);
        }
        if (!operands.empty() && invocation.latest) {
            return error("give a backup's name or --latest, not both", command);
        }
        if (!operands.empty()) {
            invocation.name = platform::path_from_argument(operands.front());
        }
    }
    return invocation;
}

}  // namespace larkspan::cli
