/*
 * Checks parse_arguments through tables of command lines, each with the result it must give. The
 * parser returns either an Invocation or a UsageError, and each test first asserts which one it
 * holds before reading its fields. The three tests cover accepted commands, help and version
 * requests, and refused command lines.
 */
#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace larkspan::cli {
namespace {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

// Every field of the Invocation but `help_for` is compared in each case, so an option that sets a
// wrong field as well is caught too.
TEST(Arguments, CommandsAndTheirOptions) {
    struct Case {
        Arguments arguments;
        Command command;
        std::optional<fs::path> name;
        // Filled by position in the table: in `{"restore", "--latest", "--yes"}` the values true,
        // false, true, false mean latest and yes.
        bool latest, json, yes, quiet;
        std::optional<fs::path> root;
    };
    // An empty command line means the window. Options may stand before the command, as in `-q
    // backup`, and a value may follow a space or an equals sign. After `--` nothing is an option,
    // so `-odd name` is taken as the backup's name although it starts with a dash.
    const Case cases[] = {
        {{}, Command::window, {}, false, false, false, false, {}},
        {{"backup"}, Command::backup, {}, false, false, false, false, {}},
        {{"backup", "--quiet"}, Command::backup, {}, false, false, false, true, {}},
        {{"-q", "backup", "--backup-root", "/b"},
         Command::backup,
         {},
         false,
         false,
         false,
         true,
         "/b"},
        {{"list", "--backup-root=/b c"}, Command::list, {}, false, false, false, false, "/b c"},
        {{"list", "--json"}, Command::list, {}, false, true, false, false, {}},
        {{"restore", "Chrome_2025-01-31_08-05-09"},
         Command::restore,
         "Chrome_2025-01-31_08-05-09",
         false,
         false,
         false,
         false,
         {}},
        {{"restore", "--latest", "--yes"}, Command::restore, {}, true, false, true, false, {}},
        {{"delete", "-y", "--", "-odd name"},
         Command::remove,
         "-odd name",
         false,
         false,
         true,
         false,
         {}},
        {{"--yes", "delete", "notes"}, Command::remove, "notes", false, false, true, false, {}},
    };
    for (const auto& c : cases) {
        // front() on an empty vector is undefined, so the case without arguments gets a label of
        // its own.
        SCOPED_TRACE(c.arguments.empty() ? std::string("(none)") : c.arguments.front());
        const auto parsed = parse_arguments(c.arguments);
        // An assertion, because std::get below would throw on the wrong alternative. The streamed
        // message is evaluated only on failure, when a UsageError is there to read.
        ASSERT_TRUE(std::holds_alternative<Invocation>(parsed))
            << std::get<UsageError>(parsed).message;
        const Invocation& got = std::get<Invocation>(parsed);
        EXPECT_EQ(got.command, c.command);
        EXPECT_EQ(got.name, c.name);
        EXPECT_EQ(got.latest, c.latest);
        EXPECT_EQ(got.json, c.json);
        EXPECT_EQ(got.yes, c.yes);
        EXPECT_EQ(got.quiet, c.quiet);
        EXPECT_EQ(got.backup_root, c.root);
    }
}

// A request for help or the version is accepted even where the rest would be refused: `restore
// --help` names no backup, yet is no usage error.
TEST(Arguments, HelpAndVersionWinOverEverythingElse) {
    struct Case {
        Arguments arguments;
        Command command;
        // The command the help is about: `delete -h --yes` gives remove, a bare `--help` nothing.
        // With `--version` it stays empty even after a command.
        std::optional<Command> help_for;
    };
    const Case cases[] = {
        {{"--help"}, Command::help, std::nullopt},
        {{"-h"}, Command::help, std::nullopt},
        {{"restore", "--help"}, Command::help, Command::restore},
        {{"delete", "-h", "--yes"}, Command::help, Command::remove},
        {{"list", "--json", "--help"}, Command::help, Command::list},
        {{"--version"}, Command::version, std::nullopt},
        {{"backup", "--version"}, Command::version, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const auto parsed = parse_arguments(c.arguments);
        ASSERT_TRUE(std::holds_alternative<Invocation>(parsed));
        EXPECT_EQ(std::get<Invocation>(parsed).command, c.command);
        EXPECT_EQ(std::get<Invocation>(parsed).help_for, c.help_for);
    }
}

// Messages are compared whole, so any change of wording in the parser must be made here as well.
TEST(Arguments, WrongCommandLinesAreUsageErrorsThatSayWhy) {
    struct Case {
        Arguments arguments;
        const char* says;
        // The command recognised before the error. It is empty for `bakup`, which is no command,
        // and for `--quiet` alone, which gives none.
        std::optional<Command> command;
    };
    // A missing value and an empty one after the equals sign get the same message. `restore` wants
    // exactly one of a name and `--latest`: neither, both, and a second name are three different
    // errors. `--json` is refused with backup, though the first test accepts it with list.
    const Case cases[] = {
        {{"bakup"}, "unknown command 'bakup'", std::nullopt},
        {{"--quiet"}, "no command given", std::nullopt},
        {{"backup", "--force"}, "unknown option '--force'", Command::backup},
        {{"backup", "extra"}, "unexpected argument 'extra'", Command::backup},
        {{"list", "--backup-root"}, "--backup-root needs a folder", Command::list},
        {{"list", "--backup-root="}, "--backup-root needs a folder", Command::list},
        {{"list", "--quiet=yes"}, "option --quiet takes no value", Command::list},
        {{"backup", "--json"}, "--json does not go with backup", Command::backup},
        {{"list", "--latest"}, "--latest does not go with list", Command::list},
        {{"schedule", "daily", "--backup-root", "/b"},
         "--backup-root does not go with schedule: automatic backups go to the saved backup "
         "folder",
         Command::schedule},
        {{"restore"}, "name the backup to restore, or give --latest", Command::restore},
        {{"restore", "a", "--latest"},
         "give a backup's name or --latest, not both",
         Command::restore},
        {{"restore", "a", "b"}, "one backup at a time: unexpected 'b'", Command::restore},
        {{"delete"}, "name the backup to delete", Command::remove},
        {{"delete", "--latest"}, "--latest does not go with delete", Command::remove},
    };
    for (const auto& c : cases) {
        // Labelled by the expected message, since many cases start with the same command.
        SCOPED_TRACE(c.says);
        const auto parsed = parse_arguments(c.arguments);
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
        EXPECT_EQ(std::get<UsageError>(parsed).message, c.says);
        EXPECT_EQ(std::get<UsageError>(parsed).command, c.command);
    }
}

}  // namespace
}  // namespace larkspan::cli
