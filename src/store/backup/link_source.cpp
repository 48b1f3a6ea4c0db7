/*
 * Decides whether a new backup may link to the newest existing one, by going back from it to the
 * first backup that has a check record. That one record settles the answer, and older ones are not
 * looked at.
 */
#include "store/backup/link_source.h"

#include <vector>

namespace larkspan::store {

namespace fs = std::filesystem;

LinkSource link_source(FileSystem& fs, const fs::path& backup_root, std::string_view word,
                       std::chrono::sys_seconds now, std::chrono::seconds interval,
                       const fs::path& data_folder) {
    LinkSource source;
    std::vector<Backup> made;
    try {
        for (auto& backup : list_backups(fs, backup_root, word, data_folder)) {
            if (backup.made_by_program()) {
                made.push_back(std::move(backup));
            }
        }
    } catch (const fs::filesystem_error&) {
        // Still without a newest backup, so there is nothing to link to.
        return source;
    }
    if (made.empty()) {
        return source;
    }
    // list_backups gives the newest first, and the filter above kept that order.
    source.newest = made.front();
    for (std::size_t i = 0; i < made.size(); ++i) {
        const auto record = read_check_record(fs, made[i].path);
        if (!record) {
            continue;
        }
        if (i == 0 && record->state != CheckRecord::State::sound) {
            source.use = LinkSource::Use::refused;
            source.record = record;
            return source;
        }
        // A backup above it made before it was written linked to files it did not read.
        bool vouches = record->at <= now && now - record->at < interval;
        // With a record from 10:00, backups above it made at 10:00 and 11:00 pass, one from 09:59
        // does not.
        for (std::size_t above = 0; above < i && vouches; ++above) {
            vouches = made[above].made_at && *made[above].made_at >= record->at;
        }
        source.use = vouches ? LinkSource::Use::link : LinkSource::Use::check_first;
        return source;
    }
    return source;  // never checked: check_first
}

}  // namespace larkspan::store
