#pragma once
// The backup tools the peer benchmark runs, each as the commands a user of it would type:
// Larkspan (the real program), `rsync -a --link-dest` snapshots, restic and borg, each
// keeping its backups of one data folder in a store of its own under a scratch folder.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace larkspan::bench {

// One command: its arguments and the folder it runs in (empty: the bench's own).
struct Command {
    Command(std::vector<std::string> arguments_, std::filesystem::path folder_ = {})
        : arguments(std::move(arguments_)), folder(std::move(folder_)) {}
    std::vector<std::string> arguments;
    std::filesystem::path folder;
};

class BackupTool {
  public:
    virtual ~BackupTool() = default;
    virtual std::string name() const = 0;
    // Removes every backup and makes the empty store the next backup goes into, as its
    // user would once (`init`), so it is not timed.
    virtual void start_over() = 0;
    // A backup of the data folder, then (given what the command printed) what is needed
    // to find it again.
    virtual Command back_up() = 0;
    virtual void backed_up(const std::string& output) = 0;
    // The newest backup restored into `empty`; Larkspan puts it in place of the data
    // folder, as its restore does.
    virtual Command restore(const std::filesystem::path& empty) const = 0;
    // Where the restore put the data folder's files.
    virtual std::filesystem::path restored(const std::filesystem::path& empty) const = 0;
    // The folders holding the store, for `du`; and those it keeps beside it.
    virtual std::vector<std::filesystem::path> store() const = 0;
    virtual std::vector<std::filesystem::path> cache() const { return {}; }
    virtual Command list() const = 0;
    virtual std::optional<Command> list_json() const = 0;
};

// Everything under `scratch`; `data` is the data folder all of them back up. The
// environment they read is set by `point_environment`.
std::unique_ptr<BackupTool> larkspan_tool(const std::filesystem::path& program,
                                          const std::filesystem::path& scratch,
                                          const std::filesystem::path& data);
std::unique_ptr<BackupTool> rsync_tool(const std::filesystem::path& scratch,
                                       const std::filesystem::path& data);
std::unique_ptr<BackupTool> restic_tool(const std::filesystem::path& scratch,
                                        const std::filesystem::path& data);
std::unique_ptr<BackupTool> borg_tool(const std::filesystem::path& scratch,
                                      const std::filesystem::path& data);

// Sets the variables that keep every tool's settings, caches and logs under `scratch`,
// and makes Larkspan find `scratch`/Local/Google/Chrome/User Data as the data folder.
// Returns that data folder.
std::filesystem::path point_environment(const std::filesystem::path& scratch);

// Removes `folder` and all below it, read-only folders (a Larkspan backup's) included.
void remove_all_writable(const std::filesystem::path& folder);

}  // namespace larkspan::bench
