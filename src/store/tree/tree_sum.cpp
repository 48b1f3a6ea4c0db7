/*
 * Sums a caller's count over a tree: walk_tree passes its visitor listed folders, and the visitor
 * adds to one total, atomic because several threads may visit at once.
 */
#include "store/tree/tree_sum.h"

#include <atomic>

namespace larkspan::store {

namespace {

class Sum final : public TreeVisitor {
  public:
    Sum(FileSystem& fs, const FolderSum& per_folder, std::stop_token stop)
        : fs_(fs), per_folder_(per_folder), stop_(std::move(stop)) {}

    Next visit(const VisitedFolder& folder) override {
        if (stop_.stop_requested()) {
            return Next::stop;
        }
        // On several threads a folder of 600 entries comes as [0, 256), [256, 512) and [512, 600),
        // so only the given range may be counted.
        total_ += per_folder_(fs_, *folder.listed, folder.first, folder.last);
        return stop_.stop_requested() ? Next::stop : Next::go_on;
    }

    std::uintmax_t total() const { return total_; }

  private:
    FileSystem& fs_;
    const FolderSum& per_folder_;
    const std::stop_token stop_;
    std::atomic<std::uintmax_t> total_{0};
};

}  // namespace

std::optional<std::uintmax_t> sum_tree(FileSystem& fs, const std::filesystem::path& top,
                                       const FolderSum& per_folder, std::stop_token stop,
                                       std::size_t threads, const FolderFilter& leave_out) {
    Sum sum(fs, per_folder, stop);
    walk_tree(fs, top, sum,
              {.threads = threads == 0 ? worker_count(fs) : threads, .leave_out = leave_out});
    // The walk returns normally when stopped, so the token is asked again to keep a partial total
    // from passing as whole.
    if (stop.stop_requested()) {
        return std::nullopt;
    }
    return sum.total();
}

}  // namespace larkspan::store
