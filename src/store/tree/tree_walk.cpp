#include "store/tree/tree_walk.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "store/fs/error_kinds.h"

namespace larkspan::store {

namespace fs = std::filesystem;

std::size_t worker_count(const FileSystem& fs) {
    // Fixed, not per core: the threads mostly wait on the disk, and with a cold cache
    // four requests in flight copy twice as fast as two, even on two cores; more only
    // crowd the disk.
    return std::max<std::size_t>(1, std::min<std::size_t>(4, fs.concurrency()));
}

bool is_top_entry(const VisitedFolder& folder, const Entry& entry, const fs::path& name) {
    return folder.rel_path.empty() && entry.name == name;
}

bool is_top_entry(const VisitedFolder& folder, const Entry& entry,
                  const std::vector<fs::path>& names) {
    return folder.rel_path.empty() &&
           std::find(names.begin(), names.end(), entry.name) != names.end();
}

namespace {

// A folder waiting its turn.
struct Pending {
    PathText path;
    PathText rel_path;
    fs::path name;
    std::uint64_t parent = 0;  // serial of the folder that listed it; 0 for the top
};

// The folder a walking thread listed last, kept open so that the next folder, most often
// one of its subfolders, is opened from it: cheaper than a whole path, and it works
// beyond any path length limit. Folders are numbered in the order they are opened.
class LastFolder {
  public:
    struct Opened {
        std::shared_ptr<const ListedFolder> listed;
        std::uint64_t serial = 0;
        bool inside_previous = false;
        std::error_code error;  // why it could not be opened or listed
    };

    Opened open(FileSystem& fs, const Pending& folder, std::uint64_t serial) {
        Opened opened;
        opened.serial = serial;
        opened.inside_previous = listed_ && folder.parent != 0 && folder.parent == serial_;
        auto handle = opened.inside_previous
                          ? fs.open_folder(*listed_->folder, folder.name)
                          : fs.open_folder(fs::path(folder.path), folder.parent == 0);
        listed_.reset();  // one folder open per thread between visits
        if (!handle) {
            opened.error = handle.error();
            return opened;
        }
        auto entries = fs.list(**handle);
        if (!entries) {
            opened.error = entries.error();  // a listing cut short is no listing
            return opened;
        }
        opened.listed = std::make_shared<const ListedFolder>(
            ListedFolder{std::move(*handle), std::move(*entries)});
        return opened;
    }

    // Keeps the folder as the one listed last, once it proved listable.
    void keep(std::shared_ptr<const ListedFolder> listed, std::uint64_t serial) {
        listed_ = std::move(listed);
        serial_ = serial;
    }

  private:
    std::shared_ptr<const ListedFolder> listed_;
    std::uint64_t serial_ = 0;
};

// The top as a name of its own, for leaving it: its last part, a trailing separator
// aside.
fs::path top_name(const fs::path& top) {
    return (top.has_filename() ? top : top.parent_path()).filename();
}

// The folder `name` listed in the folder at `path` (`rel_path` below the top), to walk next;
// nothing when `leave_out` leaves it out.
std::optional<Pending> subfolder(const PathText& path, const PathText& rel_path,
                                 const fs::path& name, std::uint64_t parent,
                                 const FolderFilter& leave_out) {
    PathText rel = rel_path.empty() ? name.native() : join_text(rel_path, name);
    if (leave_out && leave_out(rel)) {
        return std::nullopt;
    }
    return Pending{join_text(path, name), std::move(rel), name, parent};
}

void walk_in_order(FileSystem& fs, const fs::path& top, TreeVisitor& visitor,
                   const FolderFilter& leave_out) {
    std::vector<Pending> pending;
    pending.push_back({top.native(), {}, {}, 0});
    LastFolder last;
    std::uint64_t serial = 0;
    while (!pending.empty()) {
        const Pending folder = std::move(pending.back());
        pending.pop_back();
        LastFolder::Opened opened = last.open(fs, folder, ++serial);
        if (opened.error) {
            if (visitor.unlisted({folder.path, folder.rel_path, opened.error,
                                  says_gone(opened.error)}) == Next::stop) {
                return;
            }
            continue;
        }
        const auto& entries = opened.listed->entries;
        const Next next = visitor.visit({folder.path, folder.rel_path, folder.name, opened.listed,
                                         opened.inside_previous, 0, entries.size()});
        if (next == Next::stop) {
            return;
        }
        if (next == Next::go_on) {
            // Pushed in reverse so they come off the stack in listing order.
            for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
                if (it->kind != EntryKind::folder) {
                    continue;
                }
                if (auto next_folder = subfolder(folder.path, folder.rel_path, it->name,
                                                 opened.serial, leave_out)) {
                    pending.push_back(std::move(*next_folder));
                }
            }
        }
        last.keep(std::move(opened.listed), opened.serial);
    }
}

// A folder of a walk that leaves folders, from its listing until it is left: once its
// own visit, the slices of its entries and every folder inside it are done. Holds nothing
// open, so that waiting folders cost no descriptors, however deep the tree.
struct Leaving {
    PathText path;
    fs::path name;
    std::shared_ptr<Leaving> parent;  // null for the top
    std::atomic<std::size_t> pending{0};
};

// Folders waiting to be listed, and slices of wide folders' entries, shared by the
// calling thread and the helpers it starts once the tree proves to have more than one
// folder to list (a small tree costs no threads). Nothing is open for a folder until a
// thread takes it. With one thread, everything is done on the calling thread in one set
// order.
class ParallelWalk {
  public:
    ParallelWalk(FileSystem& fs, const fs::path& top, TreeVisitor& visitor,
                 const WalkOptions& options)
        : fs_(fs),
          top_(top),
          visitor_(visitor),
          threads_(options.threads),
          leave_(options.leave),
          leave_out_(options.leave_out) {
        tasks_.push_back({{top.native(), {}, {}, 0}, nullptr, 0, 0, nullptr});
    }
    ~ParallelWalk() { join_helpers(); }
    ParallelWalk(const ParallelWalk&) = delete;
    ParallelWalk& operator=(const ParallelWalk&) = delete;

    // Takes tasks until none is left and no thread is still at one.
    void work() {
        LastFolder last;
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return !tasks_.empty() || busy_ == 0 || ended_; });
            if (tasks_.empty() || ended_) {
                changed_.notify_all();
                return;
            }
            const Task task = std::move(tasks_.back());
            tasks_.pop_back();
            const std::uint64_t serial = ++serial_;
            ++busy_;
            lock.unlock();

            std::vector<Task> more;
            bool stop = false;
            std::exception_ptr failure;
            try {
                stop = run(task, serial, last, more);
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            for (auto& item : more) {
                tasks_.push_back(std::move(item));
            }
            if (failure && !error_) {
                error_ = failure;
            }
            ended_ = ended_ || stop || failure;
            --busy_;
            changed_.notify_all();
            if (ended_) {
                return;
            }
            if (!helpers_started_ && tasks_.size() > 1) {
                helpers_started_ = true;
                lock.unlock();
                start_helpers();
                lock.lock();
            }
        }
    }

    // Waits for the helpers, which may still be at a task after the walk ended.
    void join_helpers() {
        for (auto& helper : helpers_) {
            if (helper.joinable()) {
                helper.join();
            }
        }
    }

    // Once the helpers are joined.
    void rethrow() const {
        if (error_) {
            std::rethrow_exception(error_);
        }
    }

  private:
    // A folder to list, or a slice of the entries of a folder already listed.
    struct Task {
        Pending folder;
        std::shared_ptr<const ListedFolder> listed;
        std::size_t first = 0;
        std::size_t last = 0;
        // With leave: for a folder, the one holding it; for a slice, its own.
        std::shared_ptr<Leaving> leaving;
    };
    static constexpr std::size_t slice_size = 256;

    // Does one task, adding what it finds to `more`; true to end the walk.
    bool run(const Task& task, std::uint64_t serial, LastFolder& last, std::vector<Task>& more) {
        const Pending& folder = task.folder;
        if (task.listed) {
            if (visitor_.visit({folder.path, folder.rel_path, folder.name, task.listed, false,
                                task.first, task.last}) == Next::stop) {
                return true;
            }
            done(task.leaving, task.listed->folder.get());
            return false;
        }
        LastFolder::Opened opened = last.open(fs_, folder, serial);
        if (opened.error) {
            if (visitor_.unlisted({folder.path, folder.rel_path, opened.error,
                                   says_gone(opened.error)}) == Next::stop) {
                return true;
            }
            done(task.leaving, nullptr);
            return false;
        }
        const auto& entries = opened.listed->entries;
        // A wide folder's entries are shared out in slices, taken first.
        const std::size_t own = std::min(entries.size(), slice_size);
        const Next next = visitor_.visit({folder.path, folder.rel_path, folder.name, opened.listed,
                                          opened.inside_previous, 0, own});
        if (next == Next::stop) {
            return true;
        }
        std::shared_ptr<Leaving> leaving;
        if (leave_) {
            leaving = std::make_shared<Leaving>();
            leaving->path = folder.path;
            leaving->name = folder.parent == 0 ? top_name(top_) : folder.name;
            leaving->parent = task.leaving;
        }
        if (next == Next::go_on) {
            for (const auto& entry : entries) {
                if (entry.kind != EntryKind::folder) {
                    continue;
                }
                if (auto next_folder =
                        subfolder(folder.path, folder.rel_path, entry.name, serial, leave_out_)) {
                    more.push_back({std::move(*next_folder), nullptr, 0, 0, leaving});
                }
            }
        }
        for (std::size_t first = own; first < entries.size(); first += slice_size) {
            more.push_back({folder, opened.listed, first,
                            std::min(entries.size(), first + slice_size), leaving});
        }
        if (leaving) {
            leaving->pending = more.size() + 1;  // and this visit, done now
        }
        const Folder* listed_folder = opened.listed->folder.get();
        last.keep(std::move(opened.listed), serial);
        done(leaving, listed_folder);
        return false;
    }

    // Counts one part of `folder` done; leaves it when that was its last, and so on up.
    // `open` is the folder itself, open, where the caller has it. Nothing is left once the
    // walk has ended.
    void done(std::shared_ptr<Leaving> folder, const Folder* open) {
        std::unique_ptr<Folder> parent;
        while (folder && --folder->pending == 0) {
            if (ended()) {
                return;
            }
            auto opened = open_parent(*folder, open);
            parent = opened ? std::move(*opened) : nullptr;
            visitor_.left({folder->path, folder->name, parent.get(), opened.error()});
            open = parent.get();
            folder = folder->parent;
        }
    }

    // The folder that holds `folder`: reached from it where it is open, otherwise by its
    // whole path (always for the top, which may be a link followed).
    Result<std::unique_ptr<Folder>> open_parent(const Leaving& folder, const Folder* open) {
        Result<std::unique_ptr<Folder>> opened = std::error_code();
        if (folder.parent && open != nullptr) {
            opened = fs_.open_parent(*open);
        } else {
            fs::path whole(folder.path);
            if (!whole.has_filename()) {
                whole = whole.parent_path();  // the top, written with a trailing separator
            }
            whole = whole.parent_path();
            opened = fs_.open_folder(whole.empty() ? fs::path(".") : whole, true);
        }
        return opened;
    }

    bool ended() {
        const std::lock_guard lock(mutex_);
        return ended_;
    }

    // Called once, by the calling thread, which alone touches `helpers_`.
    void start_helpers() {
        for (std::size_t i = 1; i < threads_; ++i) {
            try {
                helpers_.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break;  // fewer threads only make the walk slower
            }
        }
    }

    FileSystem& fs_;
    const fs::path& top_;
    TreeVisitor& visitor_;
    const std::size_t threads_;
    const bool leave_;
    const FolderFilter& leave_out_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Task> tasks_;
    std::size_t busy_ = 0;
    std::uint64_t serial_ = 0;
    bool ended_ = false;
    std::exception_ptr error_;
    bool helpers_started_ = false;
    std::vector<std::thread> helpers_;
};

}  // namespace

void walk_tree(FileSystem& fs, const fs::path& top, TreeVisitor& visitor,
               const WalkOptions& options) {
    if (options.threads <= 1 && !options.leave) {
        walk_in_order(fs, top, visitor, options.leave_out);
        return;
    }
    ParallelWalk walk(fs, top, visitor, options);
    walk.work();
    walk.join_helpers();
    walk.rethrow();
}

}  // namespace larkspan::store
