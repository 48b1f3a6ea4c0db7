/*
 * Describes four backup tools as command lines behind one interface, with just enough state to
 * name the newest backup. The factories at the end hand out the tools; `back_up`, `restore` and
 * `list` return commands for the caller to run, while `start_over` does its work itself.
 * `start_over` has to come first, since it makes the store and clears what is remembered. After
 * each successful backup the caller passes the output to `backed_up`, because a later restore or
 * numbered backup depends on it. `point_environment` comes before all of this, as it sets the
 * variables the tools read.
 */
#include "backup_tools.h"

#include <cstdlib>
#include <system_error>

#include "bench_tools.h"

namespace larkspan::bench {

namespace fs = std::filesystem;

namespace {

std::string trimmed(const std::string& text) {
    // The index found is that of the last character kept, so the length is one more: "abc\n" gives
    // 2 and keeps 3 characters. Empty or all-blank text gives npos and an empty result. Leading
    // blanks stay.
    const auto end = text.find_last_not_of(" \n\r\t");
    return end == std::string::npos ? std::string{} : text.substr(0, end + 1);
}

// The real program's commands, its backups in a folder of their own. It finds the data
// folder through LOCALAPPDATA, so the restore needs no other name for it.
class Larkspan final : public BackupTool {
  public:
    Larkspan(fs::path program, const fs::path& scratch, fs::path data)
        : program_(std::move(program)), root_(scratch / "larkspan"), data_(std::move(data)) {}
    std::string name() const override { return "Larkspan"; }
    void start_over() override {
        // A finished backup's folders are read-only, which would keep a plain `remove_all` from
        // deleting their entries.
        remove_all_writable(root_);
        fs::create_directories(root_);
        // The name belongs to a backup just removed. Until `backed_up` stores a new one, `restore`
        // would pass an empty name.
        newest_.clear();
    }
    Command back_up() override {
        return {{program_.string(), "backup", "--quiet", "--backup-root", root_.string()}};
    }
    // It prints the new backup's name.
    void backed_up(const std::string& output) override { newest_ = trimmed(output); }
    Command restore(const fs::path&) const override {
        return {{program_.string(), "restore", newest_, "--yes", "--quiet", "--backup-root",
                 root_.string()}};
    }
    fs::path restored(const fs::path&) const override { return data_; }
    std::vector<fs::path> store() const override { return {root_}; }
    Command list() const override {
        return {{program_.string(), "list", "--backup-root", root_.string()}};
    }
    std::optional<Command> list_json() const override {
        return Command{{program_.string(), "list", "--json", "--backup-root", root_.string()}};
    }

  private:
    fs::path program_;
    fs::path root_;
    fs::path data_;
    std::string newest_;
};

// A snapshot folder per backup, files unchanged since the one before hard-linked to it.
class Rsync final : public BackupTool {
  public:
    Rsync(const fs::path& scratch, fs::path data)
        : root_(scratch / "rsync"), data_(std::move(data)) {}
    std::string name() const override { return "rsync"; }
    void start_over() override {
        fs::remove_all(root_);
        fs::create_directories(root_);
        count_ = 0;
    }
    Command back_up() override {
        Command command{{"rsync", "-a"}};
        // `count_` is the number of finished snapshots, so the first backup has nothing to link
        // to. With `count_` at 2 the command links against snapshot-2 and writes snapshot-3. rsync
        // resolves a relative --link-dest from the destination folder, so the scratch path should
        // be absolute.
        if (count_ > 0) {
            command.arguments.push_back("--link-dest=" + snapshot(count_).string());
        }
        // The trailing slash makes rsync copy what is in the folder, not the folder itself.
        // `restore` does the same with the snapshot, which is why `restored` is `empty` with no
        // name added.
        command.arguments.push_back(data_.string() + "/");
        command.arguments.push_back(snapshot(count_ + 1).string());
        return command;
    }
    // Counting only here means that a backup that failed leaves the number alone, and the next
    // `back_up` names the same snapshot again.
    void backed_up(const std::string&) override { ++count_; }
    Command restore(const fs::path& empty) const override {
        return {{"rsync", "-a", snapshot(count_).string() + "/", empty.string()}};
    }
    fs::path restored(const fs::path& empty) const override { return empty; }
    std::vector<fs::path> store() const override { return {root_}; }
    // Its snapshots are folders: a user lists them with `ls`.
    Command list() const override { return {{"ls", "-l", root_.string()}}; }
    std::optional<Command> list_json() const override { return std::nullopt; }

  private:
    fs::path snapshot(int number) const { return root_ / ("snapshot-" + std::to_string(number)); }

    fs::path root_;
    fs::path data_;
    int count_ = 0;
};

// A local repository. restic always encrypts; its password comes from RESTIC_PASSWORD,
// which every version takes. The path is given relative, so a restore puts "User Data"
// straight into its target.
class Restic final : public BackupTool {
  public:
    Restic(const fs::path& scratch, fs::path data)
        : repository_(scratch / "restic"),
          cache_(scratch / "cache" / "restic"),
          data_(std::move(data)) {}
    std::string name() const override { return "restic"; }
    void start_over() override {
        fs::remove_all(repository_);
        // restic keeps its cache in XDG_CACHE_HOME/restic, and `point_environment` sets that
        // variable to scratch/cache, so the two paths must change together. Removing it makes the
        // next backup start with a cold cache.
        fs::remove_all(cache_);
        // `run` throws when the command fails, so no backup is tried on a repository that was not
        // made. The password must already be in the environment.
        run({"restic", "--repo", repository_.string(), "init", "--quiet"});
    }
    Command back_up() override {
        // The command runs in the data folder's parent, so a relative repository path would be
        // looked up there: scratch has to be absolute. The data path must not end in a slash, or
        // `filename()` would be empty and name nothing to back up.
        return {{"restic", "--repo", repository_.string(), "backup", "--quiet",
                 data_.filename().string()},
                data_.parent_path()};
    }
    // Nothing to remember: `restore` asks restic for "latest".
    void backed_up(const std::string&) override {}
    Command restore(const fs::path& empty) const override {
        return {{"restic", "--repo", repository_.string(), "restore", "latest", "--quiet",
                 "--target", empty.string()}};
    }
    fs::path restored(const fs::path& empty) const override { return empty / data_.filename(); }
    std::vector<fs::path> store() const override { return {repository_}; }
    std::vector<fs::path> cache() const override { return {cache_}; }
    Command list() const override {
        return {{"restic", "--repo", repository_.string(), "snapshots"}};
    }
    std::optional<Command> list_json() const override {
        return Command{{"restic", "--repo", repository_.string(), "snapshots", "--json"}};
    }

  private:
    fs::path repository_;
    fs::path cache_;
    fs::path data_;
};

// A local repository without encryption (`--encryption none`), its other settings borg's
// defaults (lz4 compression). Archives are numbered; `extract` writes into the folder it
// runs in.
class Borg final : public BackupTool {
  public:
    Borg(const fs::path& scratch, fs::path data)
        : repository_(scratch / "borg"), base_(scratch / "borg-home"), data_(std::move(data)) {}
    std::string name() const override { return "borg"; }
    void start_over() override {
        fs::remove_all(repository_);
        // This is the folder `point_environment` gives borg as BORG_BASE_DIR, so its cache and its
        // record of known repositories go together with the repository they describe.
        fs::remove_all(base_);
        run({"borg", "init", "--encryption", "none", repository_.string()});
        count_ = 0;
    }
    Command back_up() override {
        // Archive names must be unique within a repository, so the next one is `count_ + 1`, and
        // `backed_up` has to run before another backup is made.
        return {{"borg", "create", archive(count_ + 1), data_.filename().string()},
                data_.parent_path()};
    }
    void backed_up(const std::string&) override { ++count_; }
    Command restore(const fs::path& empty) const override {
        // `empty` is the working folder here, not an argument, so it must exist before the command
        // starts. The repository path is resolved from there too, and so must be absolute.
        return {{"borg", "extract", archive(count_)}, empty};
    }
    fs::path restored(const fs::path& empty) const override { return empty / data_.filename(); }
    std::vector<fs::path> store() const override { return {repository_}; }
    std::vector<fs::path> cache() const override { return {base_}; }
    Command list() const override { return {{"borg", "list", repository_.string()}}; }
    std::optional<Command> list_json() const override {
        return Command{{"borg", "list", "--json", repository_.string()}};
    }

  private:
    // Uses borg's repository::archive form; number 3 gives a name ending in "::backup-3".
    std::string archive(int number) const {
        return repository_.string() + "::backup-" + std::to_string(number);
    }

    fs::path repository_;
    fs::path base_;
    fs::path data_;
    int count_ = 0;
};

}  // namespace

// The factories only store paths; nothing is made on disk until `start_over`.
std::unique_ptr<BackupTool> larkspan_tool(const fs::path& program, const fs::path& scratch,
                                          const fs::path& data) {
    return std::make_unique<Larkspan>(program, scratch, data);
}

std::unique_ptr<BackupTool> rsync_tool(const fs::path& scratch, const fs::path& data) {
    return std::make_unique<Rsync>(scratch, data);
}

std::unique_ptr<BackupTool> restic_tool(const fs::path& scratch, const fs::path& data) {
    return std::make_unique<Restic>(scratch, data);
}

std::unique_ptr<BackupTool> borg_tool(const fs::path& scratch, const fs::path& data) {
    return std::make_unique<Borg>(scratch, data);
}

// Changes this process's own environment, replacing values already set, and commands started by
// `execute` inherit it. The returned path has to stay below the LOCALAPPDATA value set here, or
// Larkspan would look in another folder. The folder itself is not created.
fs::path point_environment(const fs::path& scratch) {
    const auto set = [](const char* name, const std::string& value) {
        setenv(name, value.c_str(), 1);
    };
    set("LOCALAPPDATA", (scratch / "Local").string());
    set("XDG_CONFIG_HOME", (scratch / "config").string());
    set("XDG_DATA_HOME", (scratch / "share").string());
    set("XDG_STATE_HOME", (scratch / "state").string());
    set("XDG_CACHE_HOME", (scratch / "cache").string());
    set("RESTIC_PASSWORD", "larkspan-bench");
    set("BORG_BASE_DIR", (scratch / "borg-home").string());
    // A repository without encryption, made by this run: nothing to ask about.
    set("BORG_UNKNOWN_UNENCRYPTED_REPO_ACCESS_IS_OK", "yes");
    set("BORG_RELOCATED_REPO_ACCESS_IS_OK", "yes");
    return scratch / "Local" / "Google" / "Chrome" / "User Data";
}

void remove_all_writable(const fs::path& folder) {
    std::error_code error;
    // `symlink_status` does not follow links, so a dangling link still counts as existing and is
    // removed. A missing folder is no error.
    if (!fs::exists(fs::symlink_status(folder, error))) {
        return;
    }
    // A link to a folder is not entered: only the link goes, and its target keeps its permissions.
    if (fs::is_directory(fs::symlink_status(folder))) {
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        // Deleting an entry needs write permission on the folder holding it, not on the entry, so
        // files are left alone. The iterator yields a folder before it opens it, so the permission
        // is added in time to descend. Links are skipped because `permissions` would follow them
        // and change something outside the tree.
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_directory() && !entry.is_symlink()) {
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
            }
        }
    }
    fs::remove_all(folder);
}

}  // namespace larkspan::bench
