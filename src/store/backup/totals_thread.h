#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "store/backup/backup_totals.h"

namespace larkspan::store {

// Measures the backups of a list on a thread of its own, one after the other in list
// order, so the window never waits on the disk for them. A new request supersedes the one
// in progress, which stops at its next backup (or sooner, where the measure honours the
// stop token) and delivers nothing more. A measure that throws counts as empty, as an
// unreadable folder does: nothing escapes the thread.
class TotalsThread {
  public:
    // Measures one backup; nothing when stopped.
    using Measure =
        std::function<std::optional<BackupTotals>(const std::filesystem::path&, std::stop_token)>;
    // Called on the thread with the request's generation, the backup's index in
    // the request and its totals, in index order.
    using Deliver = std::function<void(std::uint64_t generation, std::size_t index,
                                       const BackupTotals& totals)>;

    TotalsThread(Measure measure, Deliver deliver);
    // Stops the request in progress and joins the thread.
    ~TotalsThread();
    TotalsThread(const TotalsThread&) = delete;
    TotalsThread& operator=(const TotalsThread&) = delete;

    void request(std::uint64_t generation, std::vector<std::filesystem::path> folders);

  private:
    struct Request {
        std::uint64_t generation = 0;
        std::vector<std::filesystem::path> folders;
    };

    void run();

    const Measure measure_;
    const Deliver deliver_;
    std::mutex mutex_;
    // A plain condition variable and a flag: the stop-token wait of condition_variable_any
    // was seen to miss its wake-up under the MinGW runtime, hanging the join.
    std::condition_variable wake_;
    bool quitting_ = false;
    std::optional<Request> next_;
    std::stop_source current_;  // stops the request being summed
    std::thread thread_;        // last: started once everything above exists
};

}  // namespace larkspan::store
