#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "store/tree_walk.h"

namespace larkspan::store {

namespace fs = std::filesystem;

namespace {

// Folders waiting to be listed, shared by the calling thread and the helpers it starts
// once the tree proves to have more than one folder to list (a small tree costs no
// threads). They are held as paths: nothing is open for a folder until a thread takes it.
class SumWalk {
  public:
    SumWalk(const fs::path& top, const FolderSum& per_folder, std::stop_token stop)
        : per_folder_(per_folder), stop_(std::move(stop)) {
        pending_.push_back({top.native(), {}, 0, nullptr, 0, 0});
    }
    ~SumWalk() { join_helpers(); }
    SumWalk(const SumWalk&) = delete;
    SumWalk& operator=(const SumWalk&) = delete;

    // Takes folders until none is left and no thread is still listing one.
    void work() {
        LastFolder last;
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return !pending_.empty() || busy_ == 0 || error_; });
            if (pending_.empty() || error_ || stop_.stop_requested()) {
                changed_.notify_all();
                return;
            }
            const Pending task = std::move(pending_.back());
            pending_.pop_back();
            const std::uint64_t serial = ++serial_;
            ++busy_;
            lock.unlock();

            try {
                std::vector<Pending> more;
                if (task.scan) {
                    total_ += per_folder_(*task.scan, task.first, task.last);
                } else if (LastFolder::Opened opened =
                               last.open(task.path, task.name, task.parent, serial);
                           opened.scan->ok()) {
                    const auto& entries = opened.scan->entries();
                    for (const auto& entry : entries) {
                        if (entry.kind == native::EntryKind::folder) {
                            more.push_back({join_text(task.path, entry.name), entry.name, serial,
                                            nullptr, 0, 0});
                        }
                    }
                    // A wide folder's entries are shared out in slices, taken first.
                    const std::size_t own = std::min(entries.size(), slice_size);
                    for (std::size_t first = own; first < entries.size(); first += slice_size) {
                        more.push_back({{},
                                        {},
                                        0,
                                        opened.scan,
                                        first,
                                        std::min(entries.size(), first + slice_size)});
                    }
                    total_ += per_folder_(*opened.scan, 0, own);
                    last.keep(std::move(opened));
                }
                lock.lock();
                for (auto& item : more) {
                    pending_.push_back(std::move(item));
                }
            } catch (...) {
                if (!lock.owns_lock()) {
                    lock.lock();
                }
                error_ = std::current_exception();
            }
            --busy_;
            changed_.notify_all();
            if (error_) {
                return;
            }
            if (!helpers_started_ && pending_.size() > 1) {
                helpers_started_ = true;
                lock.unlock();
                start_helpers();
                lock.lock();
            }
        }
    }

    // Waits for the helpers, which may still be finishing a folder after a stop.
    void join_helpers() {
        for (auto& helper : helpers_) {
            if (helper.joinable()) {
                helper.join();
            }
        }
    }

    // Once the helpers are joined.
    std::optional<std::uintmax_t> result() const {
        if (error_) {
            std::rethrow_exception(error_);
        }
        if (stop_.stop_requested()) {
            return std::nullopt;
        }
        return total_.load();
    }

  private:
    // A folder to list, or a slice of the entries of a folder already listed.
    struct Pending {
        PathText path;
        fs::path name;
        std::uint64_t parent = 0;  // serial of the folder that listed it; 0 for the top
        std::shared_ptr<const native::FolderScan> scan;
        std::size_t first = 0;
        std::size_t last = 0;
    };
    static constexpr std::size_t slice_size = 256;

    // Called once, by the calling thread, which alone touches `helpers_`.
    void start_helpers() {
        for (std::size_t i = 1; i < worker_count(); ++i) {
            try {
                helpers_.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break;  // fewer threads only make the walk slower
            }
        }
    }

    const FolderSum& per_folder_;
    const std::stop_token stop_;
    std::atomic<std::uintmax_t> total_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Pending> pending_;
    std::size_t busy_ = 0;
    std::uint64_t serial_ = 0;
    std::exception_ptr error_;
    bool helpers_started_ = false;
    std::vector<std::thread> helpers_;
};

}  // namespace

std::optional<std::uintmax_t> sum_tree(const fs::path& top, const FolderSum& per_folder,
                                       std::stop_token stop) {
    SumWalk walk(top, per_folder, std::move(stop));
    walk.work();
    walk.join_helpers();
    return walk.result();
}

}  // namespace larkspan::store
