#include "store/tree/tree_copy.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "store/fault/stopped.h"
#include "store/fs/case_names.h"
#include "store/fs/error_kinds.h"
#include "store/fs/overlap.h"
#include "store/fs/whole_paths.h"
#include "store/tree/copy_workers.h"
#include "store/tree/remove_tree.h"
#include "store/tree/tree_sum.h"
#include "store/tree/tree_walk.h"
#include "store/tree/unchanged_link.h"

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
// its whole path. A link standing at `top` is followed with `follow_top`; below the top,
// never.
Result<std::unique_ptr<Folder>> matching_folder(FileSystem& fs, const fs::path& top,
                                                const VisitedFolder& folder,
                                                const std::shared_ptr<const Folder>& previous,
                                                bool follow_top) {
    if (folder.inside_previous && previous) {
        return fs.open_folder(*previous, folder.name);
    }
    if (folder.rel_path.empty()) {
        return fs.open_folder(top, follow_top);
    }
    return fs.open_folder(fs::path(join_text(top.native(), folder.rel_path)), false);
}

// The folders of an earlier copy that match those of a walk.
class PeerWalk {
  public:
    PeerWalk(FileSystem& fs, const std::optional<fs::path>& top) : fs_(fs), top_(top) {}

    // The peer of `folder`, or null when there is none.
    std::shared_ptr<const Folder> visit(const VisitedFolder& folder) {
        if (!top_) {
            return nullptr;
        }
        auto opened = matching_folder(fs_, *top_, folder, previous_, false);
        previous_.reset();
        if (opened) {
            previous_ = std::move(*opened);
        }
        return previous_;
    }

  private:
    FileSystem& fs_;
    const std::optional<fs::path> top_;
    std::shared_ptr<const Folder> previous_;
};

std::uintmax_t count_in(const ListedFolder& listed, std::size_t first, std::size_t last) {
    const auto& entries = listed.entries;
    return static_cast<std::uintmax_t>(
        std::count_if(entries.begin() + static_cast<std::ptrdiff_t>(first),
                      entries.begin() + static_cast<std::ptrdiff_t>(last),
                      [](const Entry& entry) { return entry.is_file(); }));
}

}  // namespace

std::uintmax_t count_files(FileSystem& fs, const fs::path& folder, std::size_t threads,
                           const FolderFilter& leave_out) {
    return sum_tree(
               fs, folder,
               [](FileSystem&, const ListedFolder& listed, std::size_t first, std::size_t last) {
                   return count_in(listed, first, last);
               },
               {}, threads, leave_out)
        .value_or(0);
}

std::uintmax_t size_to_copy(FileSystem& fs, const fs::path& src, const fs::path& earlier,
                            const RecordedFiles* earlier_records, std::stop_token stop,
                            const FolderFilter& leave_out) {
    class Sizes final : public TreeVisitor {
      public:
        Sizes(FileSystem& fs, const fs::path& earlier, const RecordedFiles* records,
              std::stop_token stop)
            : fs_(fs), peers_(fs, earlier), records_(records), stop_(std::move(stop)) {}
        Next visit(const VisitedFolder& folder) override {
            if (stop_.stop_requested()) {
                throw Stopped();
            }
            const auto peer = peers_.visit(folder);
            const std::optional<EarlierFolder> earlier =
                peer ? std::optional<EarlierFolder>(EarlierFolder{*peer, records_}) : std::nullopt;
            for (const auto& entry : folder.listed->entries) {
                if (entry.is_file()) {
                    const PathText rel_path =
                        records_ != nullptr ? join_text(folder.rel_path, entry.name) : PathText();
                    total += bytes_to_copy(fs_, *folder.listed->folder, entry, rel_path,
                                           earlier ? &*earlier : nullptr);
                }
            }
            return Next::go_on;
        }
        std::uintmax_t total = 0;

      private:
        FileSystem& fs_;
        PeerWalk peers_;
        const RecordedFiles* records_;
        const std::stop_token stop_;
    };
    Sizes sizes(fs, earlier, earlier_records, std::move(stop));
    walk_tree(fs, src, sizes, {.leave_out = leave_out});
    return sizes.total;
}

bool has_any_file(FileSystem& fs, const fs::path& folder, const std::vector<fs::path>& leave_out) {
    class AnyFile final : public TreeVisitor {
      public:
        explicit AnyFile(const std::vector<fs::path>& leave_out) : leave_out_(leave_out) {}
        Next visit(const VisitedFolder& visited) override {
            const auto& entries = visited.listed->entries;
            for (std::size_t i = visited.first; i < visited.last; ++i) {
                const Entry& entry = entries[i];
                if (entry.is_file() && !is_top_entry(visited, entry, leave_out_)) {
                    found = true;
                    return Next::stop;
                }
            }
            return found ? Next::stop : Next::go_on;
        }
        std::atomic<bool> found = false;

      private:
        const std::vector<fs::path>& leave_out_;
    };
    AnyFile any(leave_out);
    walk_tree(fs, folder, any, {.threads = worker_count(fs)});
    return any.found;
}

namespace {

// The walk of a copy's source, on the calling thread: makes each folder's subfolders in
// the destination, in walk order, before any file goes into them, and hands its files to
// the workers.
class CopyWalk final : public TreeVisitor {
  public:
    CopyWalk(FileSystem& fs, const fs::path& src, const fs::path& dst, CopyWorkers& workers,
             const CopyWorkers::FileDone& file_done, std::vector<SkippedFile>& skipped,
             const CopyOptions& options)
        : fs_(fs),
          src_(src),
          dst_(dst),
          workers_(workers),
          file_done_(file_done),
          skipped_(skipped),
          options_(options),
          peers_(fs, options.link_from) {}

    Next visit(const VisitedFolder& folder) override {
        if (options_.stop.stop_requested()) {
            throw Stopped();
        }
        const auto twins = case_twins(folder);
        const auto peer = peers_.visit(folder);
        const fs::path target_path =
            folder.rel_path.empty() ? dst_ : fs::path(join_text(dst_.native(), folder.rel_path));
        auto opened = matching_folder(fs_, dst_, folder, previous_target_, true);
        previous_target_.reset();
        if (!opened) {
            throw fs::filesystem_error("cannot open folder", target_path, opened.error());
        }
        std::shared_ptr<const Folder> target = std::move(*opened);
        const auto& entries = folder.listed->entries;
        const auto left_out = [&](const Entry& entry) {
            return is_top_entry(folder, entry, options_.leave_out);
        };
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Entry& entry = entries[i];
            if (left_out(entry)) {
                continue;
            }
            if (twins[i]) {
                const PathText rel = join_text(folder.rel_path, entry.name);
                skipped_.push_back({fs::path(rel), {}, std::nullopt, *twins[i]});
                if (entry.kind == EntryKind::folder) {
                    twin_folders_.insert(rel);
                }
                continue;
            }
            if (entry.kind == EntryKind::folder) {
                if (options_.leave_out_folder) {
                    const PathText rel = join_text(folder.rel_path, entry.name);
                    if (options_.leave_out_folder(rel)) {
                        if (options_.folder_left_out) {
                            options_.folder_left_out(rel);
                        }
                        continue;
                    }
                }
                if (make_subfolder(*target, target_path, entry.name) && options_.folder_made) {
                    options_.folder_made(join_text(folder.rel_path, entry.name));
                }
            } else if (entry.kind == EntryKind::folder_link) {
                copy_link(*folder.listed->folder, *target, folder.rel_path, entry.name);
            }
        }
        const auto rel_folder = std::make_shared<const fs::path>(folder.rel_path);
        const std::size_t batch_size = peer ? files_per_link_batch : files_per_batch;
        auto batch = std::make_shared<CopyBatch>();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!entries[i].is_file() || left_out(entries[i]) || twins[i]) {
                continue;
            }
            if (batch->files.empty()) {
                batch->from = folder.listed;
                batch->to = target;
                batch->rel_folder = rel_folder;
                batch->peer = peer;
            }
            batch->files.push_back(i);
            if (batch->files.size() == batch_size) {
                workers_.submit(std::move(batch), file_done_);
                batch = std::make_shared<CopyBatch>();
            }
        }
        if (!batch->files.empty()) {
            workers_.submit(std::move(batch), file_done_);
        }
        previous_target_ = std::move(target);
        return Next::go_on;
    }

    // On this thread too, so the list of what was left out keeps walk order.
    Next unlisted(const UnlistedFolder& folder) override {
        const bool top = folder.rel_path.empty();
        if (folder.gone && !(top && options_.source_required)) {
            return Next::go_on;  // a missing source copies as an empty one
        }
        if (top) {
            throw fs::filesystem_error("cannot read folder", src_, folder.error);
        }
        skipped_.push_back({fs::path(folder.rel_path), folder.error.message()});
        return Next::go_on;
    }

    // Whether the walk leaves the folder at `rel_path` out: one of options.leave_out_folder,
    // or one left out as a case twin. Asked by the walk once this has visited the folder
    // that holds it (the walk is in order).
    bool leaves_out(const PathText& rel_path) const {
        return (options_.leave_out_folder && options_.leave_out_folder(rel_path)) ||
               twin_folders_.contains(rel_path);
    }

  private:
    // For each entry of `folder` that a case-blind destination cannot hold beside another:
    // the name of that other, which is copied (the first by code points of those alike);
    // nothing for the rest. Nothing at all unless options.case_blind. A folder left out
    // by options.leave_out_folder is not made, so it takes no name from another.
    std::vector<std::optional<fs::path>> case_twins(const VisitedFolder& folder) const {
        const auto& entries = folder.listed->entries;
        std::vector<std::optional<fs::path>> twins(entries.size());
        if (!options_.case_blind) {
            return twins;
        }
        struct Named {
            PathText key;
            const fs::path* name;
            std::size_t index;  // in entries; entries.size() for a left-out name of the top
        };
        std::vector<Named> named;
        named.reserve(entries.size() + options_.leave_out.size());
        const bool top = folder.rel_path.empty();
        if (top) {
            for (const fs::path& name : options_.leave_out) {
                named.push_back({case_key(name), &name, entries.size()});
            }
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Entry& entry = entries[i];
            if (is_top_entry(folder, entry, options_.leave_out)) {
                continue;  // the same name: left out as it is
            }
            if (entry.kind == EntryKind::folder && options_.leave_out_folder &&
                options_.leave_out_folder(join_text(folder.rel_path, entry.name))) {
                continue;
            }
            named.push_back({case_key(entry.name), &entry.name, i});
        }
        // A left-out name first among those alike: the copy's own file takes it.
        std::sort(named.begin(), named.end(), [&](const Named& a, const Named& b) {
            if (a.key != b.key) {
                return a.key < b.key;
            }
            if ((a.index == entries.size()) != (b.index == entries.size())) {
                return a.index == entries.size();
            }
            return a.name->native() < b.name->native();
        });
        // Each run of equal keys: the first is copied, every other one names it.
        for (std::size_t start = 0; start < named.size();) {
            std::size_t end = start + 1;
            while (end < named.size() && named[end].key == named[start].key) {
                if (named[end].index < entries.size()) {
                    twins[named[end].index] = *named[start].name;
                }
                ++end;
            }
            start = end;
        }
        return twins;
    }

    // Makes `name` in `target` a link to where the link `name` in `source` leads, as that
    // one is written; the folder it leads to is not copied, and is said as left out.
    void copy_link(const Folder& source, const Folder& target, const PathText& rel_folder,
                   const fs::path& name) {
        const fs::path rel = rel_folder.empty() ? name : fs::path(rel_folder) / name;
        const auto link = fs_.read_link(source, name);
        if (!link) {
            if (!says_gone(link.error())) {
                skipped_.push_back({rel, link.error().message()});
            }
            return;
        }
        if (const std::error_code error = fs_.make_link(target, name, *link)) {
            if (repeats_for_every_file(error)) {
                throw fs::filesystem_error("cannot make link", fs::path(dst_) / rel, error);
            }
            skipped_.push_back({rel, error.message()});
            return;
        }
        skipped_.push_back({rel, {}, link->target});
        if (options_.link_kept) {
            options_.link_kept(join_text(rel_folder, name), *link);
        }
    }

    // Makes the subfolder `name` of `target`; an existing folder is fine. Whether it was
    // made.
    bool make_subfolder(const Folder& target, const fs::path& target_path, const fs::path& name) {
        std::error_code error = fs_.make_folder(target, name);
        if (!error) {
            return true;
        }
        if (error == std::errc::file_exists) {
            const auto info = fs_.status(target, name, true);
            if (info && info->kind != EntryKind::file) {
                return false;
            }
            error = std::make_error_code(std::errc::not_a_directory);
        }
        throw fs::filesystem_error("cannot create folder", target_path / name, error);
    }

    FileSystem& fs_;
    const fs::path& src_;
    const fs::path& dst_;
    CopyWorkers& workers_;
    const CopyWorkers::FileDone& file_done_;
    std::vector<SkippedFile>& skipped_;
    const CopyOptions& options_;
    PeerWalk peers_;
    std::shared_ptr<const Folder> previous_target_;
    std::unordered_set<PathText> twin_folders_;
};

}  // namespace

std::vector<SkippedFile> copy_with_progress(FileSystem& fs, const fs::path& src,
                                            const fs::path& dst,
                                            const ProgressCallback& progress_callback,
                                            const CopyOptions& options) {
    refuse_overlapping_copy(fs, src, dst);
    if (options.clear_destination) {
        remove_tree(fs, dst);
    }
    // One call at a time where the file system asks for it: then even the copy's order of
    // calls is one and the same, run after run.
    const std::size_t workers =
        options.workers.value_or(fs.concurrency() > 1 ? worker_count(fs) : 0);
    CopyProgress progress;
    progress.files_total =
        count_files(fs, src, workers == 0 ? 1 : worker_count(fs), options.leave_out_folder);
    for (const fs::path& name : options.leave_out) {
        const fs::path left_out = src / name;
        if (const auto info = fs.status(left_out, false)) {
            progress.files_total -= std::min(
                progress.files_total,
                info->kind == EntryKind::folder ? count_files(fs, left_out, 1) : std::uintmax_t{1});
        }
    }
    std::vector<SkippedFile> skipped;
    if (options.clear_destination) {
        make_folders(fs, dst);
    }

    // Runs on this thread for every finished file, copied or not, in turn.
    const CopyWorkers::FileDone file_done = [&](const FileOutcome& outcome, const CopyBatch& batch,
                                                std::size_t file) {
        if (outcome.fatal) {
            throw fs::filesystem_error("cannot copy", dst / batch.rel_path(file), outcome.error);
        }
        if (outcome.kind == FileOutcome::Kind::failed) {
            skipped.push_back({batch.rel_path(file), outcome.error.message()});
        } else if (options.file_copied && (outcome.kind == FileOutcome::Kind::copied ||
                                           outcome.kind == FileOutcome::Kind::linked)) {
            options.file_copied(join_text(batch.rel_folder->native(), batch.entry(file).name),
                                outcome);
        }
        ++progress.files_done;
        progress.bytes_done += outcome.bytes;
        progress_callback(progress);
        // After the report, so the file just reported is one the destination keeps.
        if (options.stop.stop_requested()) {
            throw Stopped();
        }
    };

    CopyWorkers copying(
        fs, workers,
        {{options.flush, options.hash, options.read_only, options.owner_writable, options.stop},
         options.link_records,
         options.source_records});
    try {
        CopyWalk walk(fs, src, dst, copying, file_done, skipped, options);
        walk_tree(fs, src, walk, {.leave_out = [&walk](const PathText& rel_path) {
                      return walk.leaves_out(rel_path);
                  }});
        copying.finish(file_done);
        // Asked for after the walk's last look and before a worker took its first file:
        // nothing reported it, and files are missing. Never a copy that looks complete.
        if (options.stop.stop_requested()) {
            throw Stopped();
        }
    } catch (...) {
        copying.abandon();
        throw;
    }
    if (options.before_flush) {
        options.before_flush();
    }
    if (options.flush) {
        if (const std::error_code error = fs.flush_file_system(dst)) {
            throw fs::filesystem_error("cannot write the copy to the disk", dst, error);
        }
    }
    progress.finished = true;
    progress_callback(progress);
    return skipped;
}

}  // namespace larkspan::store
