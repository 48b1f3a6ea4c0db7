#include "store/tree_copy.h"

#include <algorithm>

#include "store/copy_crew.h"
#include "store/native_fs.h"
#include "store/overlap.h"
#include "store/stopped.h"
#include "store/tree_walk.h"

namespace larkspan::store {

namespace fs = std::filesystem;

namespace {

// Small enough to share a folder's files among the workers, large enough to keep the
// hand-over cheap. Files that are mostly linked cost a few system calls each, so the
// hand-over weighs more there and their batches are larger.
constexpr std::size_t files_per_batch = 8;
constexpr std::size_t files_per_link_batch = 64;

// The folder of the tree at `top` that matches the walk's `folder`: opened from `previous`
// (the one matched just before) where the walk went down into a subfolder, otherwise by
// its whole path.
template <class Folder>
std::shared_ptr<const Folder> matching_folder(const fs::path& top, const VisitedFolder& folder,
                                              const std::shared_ptr<const Folder>& previous) {
    if (folder.inside_previous && previous) {
        return std::make_shared<const Folder>(*previous, folder.name);
    }
    return std::make_shared<const Folder>(
        folder.rel_path.empty() ? top : fs::path(join_text(top.native(), folder.rel_path)));
}

// The folders of an earlier copy that match those of a walk.
class PeerWalk {
  public:
    explicit PeerWalk(const std::optional<fs::path>& top) : top_(top) {}

    // The peer of `folder`, or null when there is no earlier copy.
    std::shared_ptr<const native::PeerFolder> visit(const VisitedFolder& folder) {
        if (!top_) {
            return nullptr;
        }
        previous_ = matching_folder(*top_, folder, previous_);
        return previous_;
    }

  private:
    const std::optional<fs::path> top_;
    std::shared_ptr<const native::PeerFolder> previous_;
};

}  // namespace

std::uintmax_t count_files(const fs::path& folder) {
    return sum_tree(folder,
                    [](const native::FolderScan& scan, std::size_t first, std::size_t last) {
                        const auto& entries = scan.entries();
                        return static_cast<std::uintmax_t>(std::count_if(
                            entries.begin() + static_cast<std::ptrdiff_t>(first),
                            entries.begin() + static_cast<std::ptrdiff_t>(last),
                            [](const native::Entry& entry) { return entry.is_file(); }));
                    })
        .value_or(0);
}

std::uintmax_t size_to_copy(const fs::path& src, const fs::path& earlier, std::stop_token stop) {
    std::uintmax_t total = 0;
    PeerWalk peers(earlier);
    walk_tree(src, [&](const VisitedFolder& folder) {
        if (stop.stop_requested()) {
            throw Stopped();
        }
        const auto peer = peers.visit(folder);
        const auto& entries = folder.scan->entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].is_file()) {
                total += native::bytes_to_copy(*folder.scan, i, *peer);
            }
        }
    });
    return total;
}

bool has_any_file(const fs::path& folder) {
    std::stop_source found;
    sum_tree(
        folder,
        [&found](const native::FolderScan& scan, std::size_t first, std::size_t last) {
            const auto& entries = scan.entries();
            for (std::size_t i = first; i < last; ++i) {
                if (entries[i].is_file()) {
                    found.request_stop();
                    return std::uintmax_t{1};
                }
            }
            return std::uintmax_t{0};
        },
        found.get_token());
    return found.stop_requested();
}

std::vector<SkippedFile> copy_with_progress(const fs::path& src, const fs::path& dst,
                                            const ProgressCallback& progress_callback,
                                            const CopyOptions& options) {
    const auto throw_if_stopped = [&options] {
        if (options.stop.stop_requested()) {
            throw Stopped();
        }
    };
    refuse_overlapping_copy(src, dst);
    if (options.clear_destination) {
        native::remove_tree(dst);
    }
    CopyProgress progress;
    progress.files_total = count_files(src);
    std::vector<SkippedFile> skipped;
    if (options.clear_destination) {
        native::make_folders(dst);
    }

    // Runs on this thread for every finished file, copied or not, in turn.
    const CopyCrew::FileDone file_done = [&](const native::FileOutcome& outcome,
                                             const CopyBatch& batch, std::size_t file) {
        if (outcome.fatal) {
            throw fs::filesystem_error("cannot copy", dst / batch.rel_path(file), outcome.error);
        }
        if (outcome.kind == native::FileOutcome::Kind::failed) {
            skipped.push_back({batch.rel_path(file), outcome.error.message()});
        }
        ++progress.files_done;
        progress.bytes_done += outcome.bytes;
        progress_callback(progress);
        // After the report, so the file just reported is one the destination keeps.
        throw_if_stopped();
    };

    ListFault list_fault;
    if (options.list_fault) {
        list_fault = [&options](const PathText& rel_path) {
            return options.list_fault(fs::path(rel_path));
        };
    }
    CopyCrew crew(options.workers.value_or(worker_count()),
                  {options.flush, options.fault, options.link_fault});
    try {
        std::shared_ptr<const native::TargetFolder> previous_target;
        PeerWalk peers(options.link_from);
        const auto folder_visited = [&](const VisitedFolder& folder) {
            throw_if_stopped();
            const auto peer = peers.visit(folder);
            // Folders are made here, in walk order, before any file goes into them.
            auto target = matching_folder(dst, folder, previous_target);
            previous_target.reset();
            const auto& entries = folder.scan->entries();
            for (const auto& entry : entries) {
                if (!entry.is_file()) {
                    target->create_subfolder(entry.name);
                }
            }
            const auto rel_folder = std::make_shared<const fs::path>(folder.rel_path);
            const std::size_t batch_size =
                peer && peer->ok() ? files_per_link_batch : files_per_batch;
            auto batch = std::make_shared<CopyBatch>();
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (!entries[i].is_file()) {
                    continue;
                }
                if (batch->files.empty()) {
                    batch->from = folder.scan;
                    batch->to = target;
                    batch->rel_folder = rel_folder;
                    batch->peer = peer;
                }
                batch->files.push_back(i);
                if (batch->files.size() == batch_size) {
                    crew.submit(std::move(batch), file_done);
                    batch = std::make_shared<CopyBatch>();
                }
            }
            if (!batch->files.empty()) {
                crew.submit(std::move(batch), file_done);
            }
            previous_target = std::move(target);
        };
        // On this thread too, so the list of what was left out keeps walk order.
        const auto folder_unlisted = [&](const UnlistedFolder& folder) {
            if (folder.gone) {
                return;  // a missing source copies as an empty one
            }
            if (folder.rel_path.empty()) {
                throw fs::filesystem_error("cannot read folder", src, folder.error);
            }
            skipped.push_back({fs::path(folder.rel_path), folder.error.message()});
        };
        walk_tree(src, folder_visited, folder_unlisted, list_fault);
        crew.finish(file_done);
    } catch (...) {
        crew.abandon();
        throw;
    }
    if (options.flush) {
        native::flush_file_system(dst);
    }
    progress.finished = true;
    progress_callback(progress);
    return skipped;
}

void remove_tree(const fs::path& path) noexcept {
    native::remove_tree(path);
}

}  // namespace larkspan::store
