/*
 * Prints what one backup contains, as JSON or as text for people. The backup is looked up and its
 * contents read before anything is printed, so a failure on the way leaves the output empty. The
 * JSON is built from the same BackupContents that show_text receives.
 */
#include "cli/command_support.h"
#include "cli/json.h"

namespace larkspan::cli {

namespace {

template <class T>
nlohmann::ordered_json or_null(const std::optional<T>& value) {
    // Tests whether a value is present, not what it is: 0 bookmarks stay 0 and a clean_exit of
    // false stays false, while a missing value becomes null. The key is there either way.
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json contents_json(const store::Backup& backup, const BackupContents& contents) {
    nlohmann::ordered_json profiles = nlohmann::ordered_json::array();
    for (const auto& profile : contents.summary.profiles) {
        // A braced list of pairs that each start with a string becomes a JSON object, and
        // ordered_json writes its keys in the order given here.
        profiles.push_back({{"folder", profile.folder},
                            {"name", or_null(profile.name)},
                            {"account", or_null(profile.account)},
                            {"bookmarks", or_null(profile.bookmarks)},
                            {"extensions", or_null(profile.extensions)}});
    }
    return {{"name", text::utf8(backup.name)},
            {"profiles", std::move(profiles)},
            {"clean_exit", or_null(contents.summary.clean_exit)},
            {"browser_version", or_null(contents.summary.browser_version)},
            {"key_matches", or_null(contents.key_matches)}};
}

}  // namespace

int show_command(const Invocation& invocation, CommandContext& context,
                 const BackupService& service) {
    try {
        const store::Backup backup = chosen_backup(service, invocation);
        const BackupContents contents = service.contents(backup);
        context.console.out(invocation.json ? json::text(contents_json(backup, contents))
                                            : show_text(backup, contents, service.browser()));
        return exit_code::done;
    } catch (...) {
        context.console.err("Could not read the backup: " +
                            text::describe_current_failure(context.places.browser) + "\n");
        return exit_code_of_failure(context);
    }
}

}  // namespace larkspan::cli
