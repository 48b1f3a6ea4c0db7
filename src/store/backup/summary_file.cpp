/*
 * Keeps a backup's summary as one small file under a fixed name, and pairs that name with the
 * manifest's for callers that pass over both.
 */
#include "store/backup/summary_file.h"

#include "store/backup/manifest_file.h"
#include "store/fs/small_file.h"

namespace larkspan::store {

namespace fs = std::filesystem;

namespace {

// Far more than the summary of any profile list the browser keeps.
constexpr std::size_t summary_limit = 1024 * 1024;

}  // namespace

const fs::path& summary_name() {
    static const fs::path name(".larkspan-summary.json");
    return name;
}

const std::vector<fs::path>& own_backup_files() {
    // Built on the first call and kept from then on, so callers may hold the reference.
    static const std::vector<fs::path> names{manifest_name(), summary_name()};
    return names;
}

void write_summary(FileSystem& fs, const fs::path& folder, std::string_view text) {
    // The writer takes its content in parts; the summary goes in as a single one.
    const std::string_view parts[] = {text};
    write_read_only_file(fs, folder, summary_name(), parts, "cannot write the backup's summary");
}

std::optional<std::string> read_summary_text(FileSystem& fs, const fs::path& backup) {
    return read_small_file(fs, backup / summary_name(), summary_limit);
}

}  // namespace larkspan::store
