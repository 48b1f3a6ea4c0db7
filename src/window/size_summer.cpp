/*
 * Measures folders one after another on a thread of its own and delivers each size with its index
 * and the request's generation. `request` hands work over through a single slot guarded by the
 * mutex.
 */
#include "window/size_summer.h"

namespace larkspan {

SizeSummer::SizeSummer(Measure measure, Deliver deliver)
    : measure_(std::move(measure)),
      deliver_(std::move(deliver)),
      thread_([this](std::stop_token stop) { run(std::move(stop)); }) {}

SizeSummer::~SizeSummer() {
    {
        const std::lock_guard lock(mutex_);
        current_.request_stop();
    }
    thread_.request_stop();  // wakes the wait below
    thread_.join();
}

void SizeSummer::request(std::uint64_t generation, std::vector<std::filesystem::path> folders) {
    {
        const std::lock_guard lock(mutex_);
        // Stops the request in progress; the next line replaces one not yet begun, so only the
        // newest waits.
        current_.request_stop();
        next_ = Request{generation, std::move(folders)};
    }
    wake_.notify_one();
}

void SizeSummer::run(std::stop_token thread_stop) {
    for (;;) {
        Request request;
        std::stop_token stop;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, thread_stop, [this] { return next_.has_value(); })) {
                return;  // the summer is going away
            }
            request = std::move(*next_);
            next_.reset();
            current_ = std::stop_source();
            stop = current_.get_token();
        }
        for (std::size_t i = 0; i < request.folders.size() && !stop.stop_requested(); ++i) {
            const auto size = measure_(request.folders[i], stop);
            // No size ends the whole request, not just this folder.
            if (!size || stop.stop_requested()) {
                break;
            }
            // Called without the lock. A newer request can arrive just before this, so the
            // receiver needs the generation to recognise a late size.
            deliver_(request.generation, i, *size);
        }
    }
}

}  // namespace larkspan
