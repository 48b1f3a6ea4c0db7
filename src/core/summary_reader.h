#pragma once

#include <array>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/browser_files/backup_summary.h"
#include "store/fs/file_system.h"
#include "store/tree/content_hash.h"
#include "store/tree/file_copy.h"
#include "store/tree/tree_walk.h"

// The summary of a backup being made, of the copy it makes (browser_files::summarize), read
// while the copy goes, so that the summary costs the backup next to nothing. Internal to the
// backup service.
//
// The copy reaches a profile's files only once it has walked the profiles before it, so each
// profile's files are read ahead from the data folder as soon as the copy's Local State names
// the profile; what was read counts only for files the copy then reports with the same
// content hash, and is otherwise read again from the copy.
namespace larkspan {

class SummaryReader {
  public:
    // Of the copy of `source` being made at `copy`. Where `fs` takes calls at once, the
    // files are read ahead on a thread of its own; otherwise all of them from the copy at
    // its end, so that every call comes in one set order.
    SummaryReader(store::FileSystem& fs, std::filesystem::path source, std::filesystem::path copy);
    // Stops the reading and waits for it.
    ~SummaryReader();
    SummaryReader(const SummaryReader&) = delete;
    SummaryReader& operator=(const SummaryReader&) = delete;

    // The file `rel_path` (within the copy, as the copy names it) is in the copy, as
    // `outcome` (with its hash) says. On the copy's thread.
    void copied(const store::PathText& rel_path, const store::FileOutcome& outcome);
    // The summary of the copy, once every file is in it. Once.
    browser_files::BackupSummary finish();

  private:
    // A profile's three files: Preferences, Secure Preferences, Bookmarks; by each, the
    // hash of its content, or nothing where it is not there.
    using Hashes = std::array<std::optional<store::ContentHash>, 3>;
    // A profile's files as read ahead from the data folder, and what they said.
    struct ReadAhead {
        Hashes hashes;
        browser_files::ProfileFacts facts;
    };

    void work();
    // On the worker: the top of the copy's `name`, and once it is Local State, each profile
    // it lists, read ahead.
    void read_top(const std::filesystem::path& name);
    // The facts of the profile `folder` of `top` (the data folder or the copy), with the
    // hashes of what was read.
    ReadAhead read_profile(const std::filesystem::path& top, const std::filesystem::path& folder);

    store::FileSystem& fs_;
    const std::filesystem::path source_;
    const std::filesystem::path copy_;
    // Written by the worker, read once it is joined.
    std::optional<std::string> local_state_;
    std::optional<std::string> last_version_;
    std::map<std::filesystem::path, ReadAhead> read_ahead_;
    // What the copy reported, by profile folder; the copy's thread only.
    std::map<std::filesystem::path, Hashes> in_copy_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::filesystem::path> waiting_;  // top files of the copy to read
    bool closing_ = false;   // nothing more comes: the worker ends once it has read all
    bool stopping_ = false;  // the backup is not to be: it ends at once
    std::thread worker_;     // last: it uses everything above
};

}  // namespace larkspan
