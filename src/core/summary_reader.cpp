/*
 * Gathers a backup's summary while the copy runs and keeps only what the finished copy bears out.
 * With a concurrent file system, a worker takes the names copied() queues, reads those top files
 * from the copy and the listed profiles from the source. Meanwhile copied() notes the hashes of
 * profile files on the copy's thread. finish() ends the worker, compares both sets of hashes and
 * reads a profile again where they differ. Without a worker, finish() does all the reading. The
 * mutex guards the queue and both flags; the results are handed over by the join.
 */
#include "core/summary_reader.h"

#include "core/browser_contents.h"
#include "core/browser_files/profile_preferences.h"
#include "store/fs/small_file.h"
#include "store/text/path_text.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

const fs::path local_state_name("Local State");
const fs::path last_version_name("Last Version");
// A profile's files, in the order of SummaryReader::Hashes.
const std::array<fs::path, 3> profile_files{fs::path("Preferences"), fs::path("Secure Preferences"),
                                            fs::path("Bookmarks")};

// Whether `rel_path` is `name`, or ends in it after a separator (tested on every file of the
// copy, so without making a path of it).
bool ends_in(const store::PathText& rel_path, const fs::path& name) {
    // With "/" as separator, "Default/Preferences" matches "Preferences": the last 11 characters
    // are equal and a separator stands before them. "Default/Secure Preferences" does not, as a
    // space stands there.
    const auto& text = name.native();
    return rel_path.size() >= text.size() &&
           rel_path.compare(rel_path.size() - text.size(), text.size(), text) == 0 &&
           (rel_path.size() == text.size() ||
            rel_path[rel_path.size() - text.size() - 1] == fs::path::preferred_separator);
}

// The file's content, or nothing where it is not there to be read whole.
std::optional<std::string> content_of(store::FileSystem& fs, const fs::path& file) {
    store::WholeFile read = store::read_whole_file(fs, file, browser_contents::file_limit);
    if (read.kind != store::WholeFile::Kind::read) {
        return std::nullopt;
    }
    return std::move(read.content);
}

}  // namespace

SummaryReader::SummaryReader(store::FileSystem& fs, fs::path source, fs::path copy)
    : fs_(fs), source_(std::move(source)), copy_(std::move(copy)) {
    if (fs_.concurrency() > 1) {
        worker_ = std::thread([this] { work(); });
    }
}

SummaryReader::~SummaryReader() {
    if (worker_.joinable()) {
        {
            const std::lock_guard lock(mutex_);
            // stopping_ ends the loop in read_top before its next profile, and the emptied queue
            // makes work() return instead of taking another name.
            closing_ = true;
            stopping_ = true;
            waiting_.clear();
        }
        wake_.notify_one();
        worker_.join();
    }
}

void SummaryReader::copied(const store::PathText& rel_path, const store::FileOutcome& outcome) {
    for (std::size_t kind = 0; kind < profile_files.size(); ++kind) {
        if (ends_in(rel_path, profile_files[kind])) {
            const fs::path folder = fs::path(rel_path).parent_path();
            // Only files directly in a top folder count: "Default/Preferences" is noted, while
            // "Preferences" and "Default/Old/Preferences" are passed over.
            if (!folder.empty() && !folder.has_parent_path()) {
                in_copy_[folder][kind] = outcome.hash;
            }
            return;
        }
    }
    if (worker_.joinable() &&
        (rel_path == local_state_name.native() || rel_path == last_version_name.native())) {
        {
            const std::lock_guard lock(mutex_);
            waiting_.emplace_back(rel_path);
        }
        wake_.notify_one();
    }
}

void SummaryReader::work() {
    for (;;) {
        fs::path next;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
            // Closing alone does not end the loop: names still queued are read first, so finish()
            // misses none of them.
            if (waiting_.empty()) {
                return;
            }
            next = std::move(waiting_.front());
            waiting_.pop_front();
        }
        try {
            read_top(next);
        } catch (...) {
            // Out of memory: what was not read is read from the copy at its end.
        }
    }
}

void SummaryReader::read_top(const fs::path& name) {
    if (name == last_version_name) {
        last_version_ = browser_contents::text_of(fs_, copy_ / name);
        return;
    }
    local_state_ = browser_contents::text_of(fs_, copy_ / name);
    if (!local_state_) {
        return;
    }
    for (const std::string& profile : browser_files::profile_folders(*local_state_)) {
        {
            const std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
        }
        const fs::path folder = store::path_from_utf8(profile);
        read_ahead_[folder] = read_profile(source_, folder);
    }
}

SummaryReader::ReadAhead SummaryReader::read_profile(const fs::path& top, const fs::path& folder) {
    std::array<std::optional<std::string>, 3> texts;
    ReadAhead read;
    for (std::size_t kind = 0; kind < profile_files.size(); ++kind) {
        texts[kind] = content_of(fs_, top / folder / profile_files[kind]);
        // An absent file leaves its hash empty, which later equals only a file the copy did not
        // report either.
        if (texts[kind]) {
            read.hashes[kind] = store::hash_of(*texts[kind]);
        }
    }
    read.facts.preferences = browser_files::preference_facts(texts[0], texts[1]);
    read.facts.bookmarks = browser_files::bookmark_count(texts[2]);
    return read;
}

browser_files::BackupSummary SummaryReader::finish() {
    if (worker_.joinable()) {
        {
            const std::lock_guard lock(mutex_);
            closing_ = true;
        }
        wake_.notify_one();
        // After the join no other thread writes the results, so everything below reads them
        // without the lock.
        worker_.join();
    } else {
        local_state_ = browser_contents::text_of(fs_, copy_ / local_state_name);
        last_version_ = browser_contents::text_of(fs_, copy_ / last_version_name);
    }
    std::vector<std::pair<std::string, browser_files::ProfileFacts>> facts;
    for (const std::string& profile :
         browser_contents::profiles_in(fs_, copy_, local_state_, false)) {
        const fs::path folder = store::path_from_utf8(profile);
        const auto ahead = read_ahead_.find(folder);
        const auto copied = in_copy_.find(folder);
        // A profile with no reported files gets three empty hashes, so anything read ahead for it
        // is dropped and the copy is read.
        const Hashes in_copy = copied != in_copy_.end() ? copied->second : Hashes{};
        // What was read ahead counts where the copy holds the same files, byte for byte.
        facts.emplace_back(profile, ahead != read_ahead_.end() && ahead->second.hashes == in_copy
                                        ? ahead->second.facts
                                        : read_profile(copy_, folder).facts);
    }
    return browser_files::summarize(local_state_, last_version_, facts);
}

}  // namespace larkspan
