#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "store/tree_walk.h"

namespace larkspan::store {

namespace fs = std::filesystem;

namespace {

// Folders waiting to be listed, shared by the threads of one walk. They are held as
// paths: nothing is open for a folder until a thread takes it.
class SumWalk {
  public:
    // `start_helpers` is called once, as soon as there is work for more than one thread.
    SumWalk(const fs::path& top, const FolderSum& per_folder, std::stop_token stop,
            std::function<void()> start_helpers)
        : per_folder_(per_folder),
          stop_(std::move(stop)),
          start_helpers_(std::move(start_helpers)) {
        pending_.push_back({top.native(), {}, 0, nullptr, 0, 0});
    }

    // Takes folders until none is left and no thread is still listing one.
    void work() {
        std::shared_ptr<const native::FolderScan> previous;
        std::uint64_t previous_serial = 0;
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
                } else {
                    const bool inside_previous = previous && task.parent == previous_serial;
                    auto scan = inside_previous ? std::make_shared<const native::FolderScan>(
                                                      *previous, task.name)
                                                : std::make_shared<const native::FolderScan>(
                                                      fs::path(task.path), serial == 1);
                    previous.reset();
                    if (scan->ok()) {
                        const auto& entries = scan->entries();
                        for (const auto& entry : entries) {
                            if (entry.kind == native::EntryKind::folder) {
                                more.push_back({join_text(task.path, entry.name), entry.name,
                                                serial, nullptr, 0, 0});
                            }
                        }
                        // A wide folder's entries are shared out in slices, taken first.
                        const std::size_t own = std::min(entries.size(), slice_size);
                        for (std::size_t first = own; first < entries.size(); first += slice_size) {
                            more.push_back({{},
                                            {},
                                            0,
                                            scan,
                                            first,
                                            std::min(entries.size(), first + slice_size)});
                        }
                        total_ += per_folder_(*scan, 0, own);
                        // Kept open: this thread's next folder is likely one of its subfolders.
                        previous = std::move(scan);
                        previous_serial = serial;
                    }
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
            if (start_helpers_ && pending_.size() > 1) {
                const auto start = std::move(start_helpers_);
                start_helpers_ = nullptr;
                lock.unlock();
                start();
                lock.lock();
            }
        }
    }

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
        std::uint64_t parent = 0;  // serial of the folder that listed it
        std::shared_ptr<const native::FolderScan> scan;
        std::size_t first = 0;
        std::size_t last = 0;
    };
    static constexpr std::size_t slice_size = 256;

    const FolderSum& per_folder_;
    const std::stop_token stop_;
    std::function<void()> start_helpers_;
    std::atomic<std::uintmax_t> total_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Pending> pending_;
    std::size_t busy_ = 0;
    std::uint64_t serial_ = 0;
    std::exception_ptr error_;
};

// Threads helping the calling thread with a walk; joined when the object goes.
class Helpers {
  public:
    Helpers() = default;
    ~Helpers() {
        for (auto& helper : threads_) {
            helper.join();
        }
    }
    Helpers(const Helpers&) = delete;
    Helpers& operator=(const Helpers&) = delete;

    void start(std::size_t count, const std::function<void()>& work) {
        for (std::size_t i = 0; i < count; ++i) {
            try {
                threads_.emplace_back(work);
            } catch (const std::system_error&) {
                break;  // fewer threads only make the walk slower
            }
        }
    }

  private:
    std::vector<std::thread> threads_;
};

}  // namespace

std::optional<std::uintmax_t> sum_tree(const fs::path& top, const FolderSum& per_folder,
                                       std::stop_token stop) {
    // Helpers start only once the tree proves to have more than one folder to list, so a
    // small tree costs no threads at all.
    Helpers* helpers_now = nullptr;
    SumWalk walk(top, per_folder, std::move(stop), [&helpers_now, &walk] {
        helpers_now->start(worker_count() - 1, [&walk] { walk.work(); });
    });
    {
        Helpers helpers;  // joined before `walk` goes
        helpers_now = &helpers;
        walk.work();
    }
    return walk.result();
}

}  // namespace larkspan::store
