#include "store/tree/copy_workers.h"

#include <system_error>

#include "store/tree/unchanged_link.h"

namespace larkspan::store {

FileOutcome CopyWorkers::copy_one(const CopyBatch& batch, std::size_t file) const noexcept {
    try {
        const Entry& entry = batch.entry(file);
        // The key to the records, made only where there are any.
        const PathText rel_path = rules_.earlier != nullptr || rules_.recorded != nullptr
                                      ? join_text(batch.rel_folder->native(), entry.name)
                                      : PathText();
        if (batch.peer) {
            if (auto linked = link_if_unchanged(fs_, *batch.from->folder, entry, rel_path,
                                                {*batch.peer, rules_.earlier}, *batch.to,
                                                rules_.files.hash, rules_.files.stop)) {
                return *linked;
            }
        }
        const FileRecord* recorded =
            rules_.recorded != nullptr ? rules_.recorded->find(rel_path) : nullptr;
        FileOutcome outcome =
            copy_file(fs_, *batch.from->folder, entry.name, *batch.to, rules_.files, recorded);
        outcome.recorded = recorded;  // found once, here, for whoever checks the file
        return outcome;
    } catch (...) {
        // Out of memory, say: like any file that cannot be copied, it is skipped.
        FileOutcome outcome;
        outcome.kind = FileOutcome::Kind::failed;
        outcome.error = std::make_error_code(std::errc::not_enough_memory);
        return outcome;
    }
}

CopyWorkers::CopyWorkers(FileSystem& fs, std::size_t workers, const WorkerRules& rules)
    : capacity_(2 * workers), fs_(fs), rules_(rules) {
    for (std::size_t i = 0; i < workers; ++i) {
        try {
            workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break;  // fewer threads only make the copy slower
        }
    }
}

CopyWorkers::~CopyWorkers() {
    stop_workers();
}

void CopyWorkers::stop_workers() noexcept {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        stop_now_ = true;
    }
    work_ready_.notify_all();
    for (auto& worker : workers_) {
        if (worker.joinable()) {
            worker.join();
        }
    }
}

void CopyWorkers::work() {
    std::vector<Finished> finished;
    std::unique_lock lock(mutex_);
    for (;;) {
        work_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) {
            return;
        }
        std::shared_ptr<const CopyBatch> batch = std::move(queue_.front());
        queue_.pop_front();
        ++batches_in_hand_;
        file_done_.notify_one();  // room in the queue
        lock.unlock();

        // Reported a batch at a time: one hand-over per batch, not per file.
        finished.clear();
        for (const std::size_t file : batch->files) {
            // A stop the user asked for is seen here too, not only once the batch is back.
            if (stop_now_.load(std::memory_order_relaxed) || rules_.files.stop.stop_requested()) {
                break;
            }
            finished.push_back({batch, file, copy_one(*batch, file)});
            if (finished.back().outcome.fatal) {
                stop_now_ = true;  // every further file would fail the same way
                break;
            }
        }

        lock.lock();
        finished_.insert(finished_.end(), finished.begin(), finished.end());
        --batches_in_hand_;
        file_done_.notify_one();
    }
}

void CopyWorkers::report(std::unique_lock<std::mutex>& lock, const FileDone& done) {
    while (!finished_.empty()) {
        // Taken off first: a file whose report throws counts as reported.
        const Finished item = std::move(finished_.front());
        finished_.pop_front();
        lock.unlock();
        done(item.outcome, *item.batch, item.file);
        lock.lock();
    }
}

void CopyWorkers::submit(std::shared_ptr<const CopyBatch> batch, const FileDone& done) {
    if (workers_.empty()) {
        for (const std::size_t file : batch->files) {
            done(copy_one(*batch, file), *batch, file);
        }
        return;
    }
    std::unique_lock lock(mutex_);
    for (;;) {
        report(lock, done);
        if (queue_.size() < capacity_) {
            queue_.push_back(std::move(batch));
            work_ready_.notify_one();
            return;
        }
        file_done_.wait(lock, [this] { return !finished_.empty() || queue_.size() < capacity_; });
    }
}

void CopyWorkers::finish(const FileDone& done) {
    std::unique_lock lock(mutex_);
    for (;;) {
        report(lock, done);
        if (queue_.empty() && batches_in_hand_ == 0 && finished_.empty()) {
            return;
        }
        file_done_.wait(lock, [this] {
            return !finished_.empty() || (queue_.empty() && batches_in_hand_ == 0);
        });
    }
}

void CopyWorkers::abandon() noexcept {
    stop_workers();
    // The workers are gone: no lock needed any more.
    for (const auto& item : finished_) {
        if (item.outcome.kind == FileOutcome::Kind::copied ||
            item.outcome.kind == FileOutcome::Kind::linked) {
            try {
                fs_.remove(*item.batch->to,
                           Entry{item.batch->entry(item.file).name, EntryKind::file, std::nullopt});
            } catch (...) {
                // No memory for the name: what stays is in a copy reported as failed.
            }
        }
    }
    finished_.clear();
    queue_.clear();
}

}  // namespace larkspan::store
