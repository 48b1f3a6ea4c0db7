/*
 * Hands requests to one worker through a single slot guarded by the mutex. A new request stops the
 * running one and overwrites any that waits, so of three in quick succession the second may never
 * be measured. The worker runs both callbacks with the mutex free, so a slow measure does not hold
 * up `request`.
 */
#include "store/backup/totals_thread.h"

namespace larkspan::store {

TotalsThread::TotalsThread(Measure measure, Deliver deliver)
    : measure_(std::move(measure)), deliver_(std::move(deliver)), thread_([this] { run(); }) {}

TotalsThread::~TotalsThread() {
    {
        const std::lock_guard lock(mutex_);
        quitting_ = true;
        current_.request_stop();
    }
    wake_.notify_one();
    thread_.join();
}

void TotalsThread::request(std::uint64_t generation, std::vector<std::filesystem::path> folders) {
    {
        const std::lock_guard lock(mutex_);
        current_.request_stop();
        next_ = Request{generation, std::move(folders)};
    }
    wake_.notify_one();
}

void TotalsThread::run() {
    for (;;) {
        Request request;
        std::stop_token stop;
        {
            std::unique_lock lock(mutex_);
            // The condition is tested before sleeping, so a request made before the worker gets
            // here is not lost.
            wake_.wait(lock, [this] { return quitting_ || next_.has_value(); });
            if (quitting_) {
                return;
            }
            request = std::move(*next_);
            next_.reset();
            // A stop cannot be taken back, so each request needs a fresh source.
            current_ = std::stop_source();
            stop = current_.get_token();
        }
        for (std::size_t i = 0; i < request.folders.size() && !stop.stop_requested(); ++i) {
            std::optional<BackupTotals> size;
            try {
                size = measure_(request.folders[i], stop);
            } catch (...) {
                size = BackupTotals{};  // as for a folder that cannot be read
            }
            // Asked again because a measure may finish although it was stopped.
            if (!size || stop.stop_requested()) {
                break;
            }
            try {
                deliver_(request.generation, i, *size);
            } catch (...) {
                break;  // nowhere to deliver to: the rest would not arrive either
            }
        }
    }
}

}  // namespace larkspan::store
