/*
 * Decides when a scheduled run speaks to the user, and turns its memory of that into text and
 * back. backup_asked_for and failure_told only judge a NoticeRecord; changing the record and
 * saving it after a question or a message is left to the caller. Loading swallows every error and
 * yields an empty record, while saving lets errors out.
 */
#include "core/due_notice.h"

#include <algorithm>
#include <sstream>
#include "core/key_value_lines.h"

#include "store/fs/small_file.h"
#include "store/text/utc_text.h"

namespace larkspan {

namespace {

using std::chrono::seconds;

std::optional<sys_seconds> moment(const std::string& text) {
    const auto time = store::parse_utc_text(text);
    if (!time) {
        return std::nullopt;
    }
    return std::chrono::time_point_cast<seconds>(*time);
}

// One line of text: a line break in a reason would end the value early.
std::string one_line(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

}  // namespace

// The 12 hours are a floor for short intervals: one hour gives 12 hours, 24 hours gives 24 hours.
std::chrono::seconds due_grace(ScheduleInterval interval) {
    return std::max<seconds>(std::chrono::hours{12}, interval_length(interval));
}

bool backup_asked_for(const DueQuestion& question) {
    if (!question.browser_open) {
        return false;
    }
    const sys_seconds reference = question.newest.value_or(question.since);
    const seconds grace = due_grace(question.interval);
    // With an interval of 24 hours the grace is 24 hours too, so the question first comes once the
    // newest backup is more than 48 hours old; at exactly 48 hours it does not.
    if (question.now - reference <= interval_length(question.interval) + grace) {
        return false;
    }
    for (const auto& last : {question.record.asked, question.record.later}) {
        // One in the future (a clock set back) holds nothing off.
        if (last && question.now >= *last && question.now - *last < grace) {
            return false;
        }
    }
    return true;
}

// The reason is flattened before the comparison because the saved record holds it flattened.
// Compared raw, a reason of several lines would never match and would be told at every run.
bool failure_told(const std::string& reason, const NoticeRecord& record) {
    return one_line(reason) != record.failure;
}

std::string notice_record_text(const NoticeRecord& record) {
    std::string text;
    const auto line = [&text](const char* key, const std::string& value) {
        // An empty value writes no line at all, so a field that is unset stays unset when the text
        // is read back.
        if (!value.empty()) {
            text += std::string(key) + "=" + one_line(value) + "\n";
        }
    };
    const auto time = [](const std::optional<sys_seconds>& moment) {
        return moment ? store::utc_text(*moment) : std::string();
    };
    line("asked", time(record.asked));
    line("later", time(record.later));
    line("failure", record.failure);
    line("unshown", time(record.unshown));
    line("unshown-why", record.unshown_why);
    return text;
}

NoticeRecord parse_notice_record(const std::string& text) {
    NoticeRecord record;
    for (const auto& [key, value] : key_value_lines(text)) {
        if (key == "asked") {
            record.asked = moment(value);
        } else if (key == "later") {
            record.later = moment(value);
        } else if (key == "failure") {
            record.failure = value;
        } else if (key == "unshown") {
            record.unshown = moment(value);
        } else if (key == "unshown-why") {
            record.unshown_why = value;
        }
    }
    return record;
}

NoticeRecord load_notice_record(store::FileSystem& fs, const std::filesystem::path& file) noexcept {
    try {
        const auto text = store::read_small_file(fs, file);
        return text ? parse_notice_record(*text) : NoticeRecord{};
    } catch (...) {
        return {};
    }
}

void save_notice_record(store::FileSystem& fs, const std::filesystem::path& file,
                        const NoticeRecord& record) {
    store::write_small_file(fs, file, notice_record_text(record));
}

}  // namespace larkspan
