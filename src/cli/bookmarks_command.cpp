/*
 * Carries out the bookmarks command in its two forms: comparing a backup with a newer one or with
 * the data folder, and exporting a backup's bookmarks to an HTML file. Both look up backups by
 * name and leave the work to BackupService. Exceptions they do not handle end in
 * bookmarks_command, which turns them into a message and an exit code.
 */
#include <filesystem>
#include <system_error>

#include "cli/command_support.h"
#include "cli/json.h"

namespace larkspan::cli {

namespace fs = std::filesystem;

namespace {

int diff_command(const Invocation& invocation, CommandContext& context,
                 const BackupService& service) {
    // The name can be dereferenced because parse_arguments accepts no bookmarks command without
    // one.
    const store::Backup older = service.named(*invocation.name);
    const std::optional<store::Backup> newer =
        invocation.newer ? std::optional(service.named(*invocation.newer)) : std::nullopt;
    const auto changes = service.bookmark_changes(older, newer, invocation.profile);
    if (invocation.json) {
        // The ordered type keeps the keys in the order written here. When the comparison is with
        // the data folder, "newer" is present but null.
        nlohmann::ordered_json out = {
            {"profile", changes.profile},
            {"older", text::utf8(older.name)},
            {"newer", newer ? nlohmann::ordered_json(text::utf8(newer->name))
                            : nlohmann::ordered_json(nullptr)}};
        const nlohmann::json lists = browser_files::diff_json(changes.diff);
        // Plain json sorts its keys, so the lists are copied one by one to come out in this order.
        // A missing key makes at() throw.
        for (const char* key : {"added", "removed", "moved"}) {
            out[key] = lists.at(key);
        }
        context.console.out(json::text(out));
    } else {
        context.console.out(bookmark_diff_text(
            changes.profile, text::utf8(older.name),
            newer ? text::utf8(newer->name) : std::string("the data folder today"), changes.diff));
    }
    return exit_code::done;
}

// Comparing with a portable condition lets the system's own error code match on each platform.
bool is_file_exists(const fs::filesystem_error& error) {
    return error.code() == std::errc::file_exists;
}

int export_command(const Invocation& invocation, CommandContext& context,
                   const BackupService& service) {
    const store::Backup backup = service.named(*invocation.name);
    const fs::path& file = *invocation.html;
    ProfileBookmarks exported;
    try {
        // The last argument permits replacing a file. Without --yes the first try fails if the
        // file exists, and that failure is what brings up the question.
        exported = service.export_bookmarks(backup, invocation.profile, file, invocation.yes);
    } catch (const fs::filesystem_error& error) {
        if (!is_file_exists(error)) {
            throw;
        }
        // A file of that name may be an earlier export, or anything else: it is replaced
        // only when the person says so.
        if (!confirmed(context, invocation, "Replace " + text::display_path(file) + "?",
                       "Not exported")) {
            // The first try failed and no second one is made, so the existing file stays as it is.
            return refused_exit_code(context);
        }
        // This call stands outside the try block, so a failure now goes straight to
        // bookmarks_command with no second question.
        exported = service.export_bookmarks(backup, invocation.profile, file, true);
    }
    if (!invocation.quiet) {
        context.console.err(
            text::bookmarks_exported(browser_files::link_count(exported.tree), file) + "\n");
    }
    return exit_code::done;
}

}  // namespace

int bookmarks_command(const Invocation& invocation, CommandContext& context,
                      const BackupService& service) {
    try {
        return invocation.diff ? diff_command(invocation, context, service)
                               : export_command(invocation, context, service);
    } catch (...) {
        // The description and the exit code are both drawn from the exception being handled, so
        // these calls belong inside the handler. The message is written even when quiet.
        context.console.err((invocation.diff ? "Could not compare the bookmarks: "
                                             : "Could not export the bookmarks: ") +
                            text::describe_current_failure(context.places.browser) + "\n");
        return exit_code_of_failure(context);
    }
}

}  // namespace larkspan::cli
