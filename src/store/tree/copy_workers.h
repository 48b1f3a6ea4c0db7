#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "store/fs/file_system.h"
#include "store/tree/file_copy.h"
#include "store/tree/file_record.h"
#include "store/tree/tree_walk.h"

namespace larkspan::store {

// Files of one source folder to copy into one destination folder. Holding the batch keeps
// both folders open; the workers' bounded queue bounds how many are open at once.
struct CopyBatch {
    std::shared_ptr<const ListedFolder> from;
    std::shared_ptr<const Folder> to;
    std::shared_ptr<const std::filesystem::path> rel_folder;  // of `from`, within the copy
    // The same folder in an earlier copy, whose unchanged files are linked; may be null.
    std::shared_ptr<const Folder> peer;
    std::vector<std::size_t> files;  // entry indices in `from`

    const Entry& entry(std::size_t file) const { return from->entries[file]; }
    std::filesystem::path rel_path(std::size_t file) const {
        return *rel_folder / entry(file).name;
    }
};

// How the workers make every file, and the records that speak of them.
struct WorkerRules {
    FileRules files;
    // The records of the earlier copy that unchanged files are linked to (unchanged_link.h).
    const RecordedFiles* earlier = nullptr;
    // The source's own records: each copy gets the bits and time recorded there.
    const RecordedFiles* recorded = nullptr;
};

// A few threads copying files while the calling thread walks the tree. The calling thread
// hands batches in and is told of every finished file, one by one, on its own thread, so
// it can report progress in order. Every member is called from that one thread.
class CopyWorkers {
  public:
    // Called once per finished file, copied or not, with how it went. A fatal outcome
    // stops the workers at their current file; `done` is then expected to throw.
    using FileDone =
        std::function<void(const FileOutcome& outcome, const CopyBatch& batch, std::size_t file)>;

    // With `workers` == 0, or when no thread can be started, batches are copied inline.
    // The records `rules` names must outlive the workers.
    CopyWorkers(FileSystem& fs, std::size_t workers, const WorkerRules& rules);
    // Stops the workers after their current file and joins them.
    ~CopyWorkers();
    CopyWorkers(const CopyWorkers&) = delete;
    CopyWorkers& operator=(const CopyWorkers&) = delete;

    // Queues `batch`, waiting for room (and passing finished files to `done` meanwhile).
    void submit(std::shared_ptr<const CopyBatch> batch, const FileDone& done);
    // Waits until every queued file is finished and passed to `done`.
    void finish(const FileDone& done);
    // After a failure: stops and joins the workers, then removes the files they copied
    // that were not yet passed to `done`, so the destination holds exactly the files
    // reported so far.
    void abandon() noexcept;

  private:
    struct Finished {
        std::shared_ptr<const CopyBatch> batch;
        std::size_t file;
        FileOutcome outcome;
    };

    FileOutcome copy_one(const CopyBatch& batch, std::size_t file) const noexcept;

    void work();
    void stop_workers() noexcept;
    // Passes finished files to `done`, unlocking around each call.
    void report(std::unique_lock<std::mutex>& lock, const FileDone& done);

    const std::size_t capacity_;
    FileSystem& fs_;
    const WorkerRules rules_;
    std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable file_done_;
    std::deque<std::shared_ptr<const CopyBatch>> queue_;
    std::deque<Finished> finished_;
    std::size_t batches_in_hand_ = 0;
    bool stopping_ = false;
    std::atomic<bool> stop_now_{false};  // read between files without the lock
    std::vector<std::thread> workers_;
};

}  // namespace larkspan::store
