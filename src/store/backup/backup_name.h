#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// A backup's name: its browser's word, "_", and the local time it was made at. Each
// browser's backups carry its own word ("Chrome_2025-01-31_08-05-09" for Google Chrome,
// "Edge_..." for Microsoft Edge), so that one never passes for another's.
namespace larkspan::store {

// The local date and time a backup's name carries, field by field as written.
struct BackupStamp {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to 31
    int hour = 0;   // 0 to 23
    int minute = 0;
    int second = 0;  // 0 to 60 (a leap second)

    auto operator<=>(const BackupStamp&) const = default;
};

// `word`, "_" and the time formatted with "%Y-%m-%d_%H-%M-%S".
std::string backup_folder_name(std::string_view word, const std::tm& local_time);

// The stamp of a name backup_folder_name gives for `word`, or nothing for any other name,
// also for one of that shape that holds no real date and time (a 13th month, a 30th of
// February), and for the name of another word's backup ("Chrome-Beta_..." is not
// "Chrome"'s).
std::optional<BackupStamp> parse_backup_stamp(const std::string& name, std::string_view word);

// Whether `name` is the name of a backup of another word than `word`: some other word
// (without "_"), "_" and a stamp.
bool names_other_backup(const std::string& name, std::string_view word);

// The moment `stamp` names in the machine's time zone, as seconds since 1970 (UTC), and the
// zone's offset from UTC then, in seconds east. Nothing where the zone has no such local
// time. Of a local time that comes twice (the clocks going back), the first.
struct StampMoment {
    std::int64_t seconds = 0;
    int utc_offset = 0;
};
std::optional<StampMoment> stamp_moment(const BackupStamp& stamp);

// The moment `stamp` names as stamp_moment reads it, for a backup that does not record
// when it was made; where the zone has no such local time, the stamp read as UTC, so that
// every stamp has a place in time.
std::chrono::sys_seconds name_moment(const BackupStamp& stamp);

// The local date and time of `moment` in the machine's time zone, and the zone's offset
// from UTC then, in seconds east; nothing where the system cannot convert it.
struct LocalTime {
    BackupStamp local;
    int utc_offset = 0;
};
std::optional<LocalTime> local_time_of(std::chrono::sys_seconds moment);

// Whether `name` is one backup_folder_name gives for `word`: a backup this program made.
bool is_made_backup_name(const std::string& name, std::string_view word);

// Waits until the local clock has moved to its next second.
void wait_for_next_second();

}  // namespace larkspan::store
