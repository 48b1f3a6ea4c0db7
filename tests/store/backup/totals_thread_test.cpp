/*
 * Exercises TotalsThread through a measure that can be made to block at a chosen folder, so each
 * test reaches a known moment instead of sleeping. The measure notes the folder it entered, the
 * deliver callback notes each result, and the test thread waits for either through one mutex and
 * one condition variable. Each HeldMeasure is declared before its TotalsThread because the
 * callbacks capture its address, and reverse destruction ends the thread's owner first.
 */
#include "store/backup/totals_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace larkspan::store {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A measure that gives each folder's name length as its size, and can be held inside a
// given folder until released or stopped.
class HeldMeasure {
  public:
    TotalsThread::Measure measure() {
        return [this](const fs::path& folder, std::stop_token stop) -> std::optional<BackupTotals> {
            // Woken by a stop: the flag is set before the callback takes the lock.
            const std::stop_callback wake(stop, [this] {
                { const std::lock_guard lock(mutex_); }
                // Having passed through the lock, the callback knows the waiter is either already
                // blocked or yet to test the flag, so this notify cannot fall between its test and
                // its wait.
                changed_.notify_all();
            });
            // Taken after wake is built, since a stop already requested runs the callback at once
            // on this thread, and released before wake is destroyed, since that destructor waits
            // for a running callback that may need the mutex.
            std::unique_lock lock(mutex_);
            entered_.push_back(folder);
            changed_.notify_all();
            changed_.wait(lock, [&] { return stop.stop_requested() || folder != hold_; });
            // A stop wins over a release: the measure gives no totals even if the folder is no
            // longer held.
            if (stop.stop_requested()) {
                return std::nullopt;
            }
            BackupTotals totals;
            totals.bytes = folder.native().size();
            return totals;
        };
    }
    TotalsThread::Deliver deliver() {
        return [this](std::uint64_t generation, std::size_t index, const BackupTotals& totals) {
            const std::lock_guard lock(mutex_);
            delivered_.push_back({generation, index, totals.bytes});
            changed_.notify_all();
        };
    }
    void hold(const fs::path& folder) {
        const std::lock_guard lock(mutex_);
        hold_ = folder;
    }
    void release() {
        {
            const std::lock_guard lock(mutex_);
            // An empty path equals none of the folders the tests request, so nothing is held any
            // more.
            hold_.clear();
        }
        changed_.notify_all();
    }
    // Looks only at the latest folder entered, so it is reliable for a held folder, which the
    // measure cannot leave; one passed through quickly could be missed.
    bool wait_entered(const fs::path& folder) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s,
                                 [&] { return !entered_.empty() && entered_.back() == folder; });
    }
    struct Delivery {
        std::uint64_t generation;
        std::size_t index;
        std::uintmax_t size;
        bool operator==(const Delivery&) const = default;
    };
    // After ten seconds this returns what has come so far, so a missing delivery fails the
    // comparison instead of hanging the test. A count of 0 returns at once.
    std::vector<Delivery> wait_delivered(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 10s, [&] { return delivered_.size() >= count; });
        return delivered_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    fs::path hold_;
    std::vector<fs::path> entered_;
    std::vector<Delivery> delivered_;
};

TEST(TotalsThread, DeliversInOrderWithoutHoldingUpTheCaller) {
    HeldMeasure held;
    held.hold("bb");
    TotalsThread summer(held.measure(), held.deliver());
    summer.request(1, {"a", "bb", "ccc"});  // returns while "bb" is held
    ASSERT_TRUE(held.wait_entered("bb"));
    // Generation 1, index 0, and size 1 for the one letter of "a"; "bb" is still held, so nothing
    // can follow yet.
    EXPECT_EQ(held.wait_delivered(1), (std::vector<HeldMeasure::Delivery>{{1, 0, 1}}));
    held.release();
    EXPECT_EQ(held.wait_delivered(3),
              (std::vector<HeldMeasure::Delivery>{{1, 0, 1}, {1, 1, 2}, {1, 2, 3}}));
}

TEST(TotalsThread, ANewRequestStopsTheOldOne) {
    HeldMeasure held;
    held.hold("held");
    TotalsThread summer(held.measure(), held.deliver());
    summer.request(1, {"held", "never"});
    ASSERT_TRUE(held.wait_entered("held"));
    summer.request(2, {"x", "yy"});  // stops the held measure of request 1
    // The stopped measure returned nullopt, so a delivery for "held" or "never" would show up here
    // as an entry of generation 1.
    EXPECT_EQ(held.wait_delivered(2), (std::vector<HeldMeasure::Delivery>{{2, 0, 1}, {2, 1, 2}}))
        << "nothing more from the superseded request";
}

TEST(TotalsThread, AMeasureThatThrowsCountsAsUnreadable) {
    HeldMeasure held;
    const TotalsThread::Measure throwing = [](const fs::path& folder,
                                              std::stop_token) -> std::optional<BackupTotals> {
        if (folder == "bad") {
            throw std::runtime_error("cannot sum");
        }
        BackupTotals totals;
        totals.bytes = 7;
        return totals;
    };
    TotalsThread summer(throwing, held.deliver());
    summer.request(1, {"bad", "good"});
    // The throwing folder is delivered with 0 bytes at its own index, and "good" still gets its 7.
    EXPECT_EQ(held.wait_delivered(2), (std::vector<HeldMeasure::Delivery>{{1, 0, 0}, {1, 1, 7}}))
        << "the thread lives on, and the row still comes";
}

TEST(TotalsThread, GoingAwayStopsAHeldMeasure) {
    HeldMeasure held;
    held.hold("held");
    {
        TotalsThread summer(held.measure(), held.deliver());
        summer.request(1, {"held"});
        ASSERT_TRUE(held.wait_entered("held"));
    }  // joins: returns only because the stop reached the measure
    // The thread is already joined, so no late delivery can slip in after this look.
    EXPECT_TRUE(held.wait_delivered(0).empty());
}

}  // namespace
}  // namespace larkspan::store
