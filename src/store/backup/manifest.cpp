#include "store/backup/manifest.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include "store/text/utc_text.h"
#include "store/text/wtf8.h"

namespace larkspan::store {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view magic = "larkspan-manifest ";
// The newest version written; every one from 1 up to it is read.
constexpr std::uint64_t version = 4;
// The first version that says when its backup was made.
constexpr std::uint64_t made_version = 2;
// The first version that says which folders its backup left out; written only by a backup
// that left some out.
constexpr std::uint64_t left_out_version = 3;
// How a left-out folder's line begins, where a file's hash would stand.
constexpr std::string_view left_out_mark = "left-out\t";
// The first version that names the links to folders its backup holds; written only by a
// backup that holds some.
constexpr std::uint64_t links_version = 4;
constexpr std::string_view link_mark = "link\t";
// The length of a hash as the list writes it, which every line of the list exceeds.
constexpr std::size_t hash_digits = 32;

// The path in UTF-8 with '/' between names: on POSIX its own bytes, which already are; on
// Windows WTF-8, which also holds the lone surrogates a name there may carry. (A template,
// so that only the branch of this system's path text is compiled.)
template <class Text>
std::string_view generic_utf8(const Text& path, std::string& converted) {
    if constexpr (std::is_same_v<typename Text::value_type, char>) {
        return path;
    } else {
        converted.clear();
        append_wtf8(converted, std::basic_string_view<typename Text::value_type>(path));
        // No byte of a longer character is ASCII.
        std::replace(converted.begin(), converted.end(), '\\', '/');
        return converted;
    }
}

// The letter after the backslash of each character a line cannot hold as it is; 0 for
// the rest.
constexpr std::array<char, 256> escape_codes = [] {
    std::array<char, 256> codes{};
    codes['\\'] = '\\';
    codes['\t'] = 't';
    codes['\n'] = 'n';
    codes['\r'] = 'r';
    return codes;
}();

// Appends the path as the file writes it: '/' between names, the few characters a line
// cannot hold escaped.
void append_path(std::string& text, const PathText& path) {
    std::string converted;
    const std::string_view rest = generic_utf8(path, converted);
    std::size_t plain = 0;  // where the text not yet appended starts
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char code = escape_codes[static_cast<unsigned char>(rest[i])];
        if (code != 0) {
            text.append(rest.substr(plain, i - plain));
            text += '\\';
            text += code;
            plain = i + 1;
        }
    }
    text.append(rest.substr(plain));
}

// A generic UTF-8 path in the system's form: on POSIX the same bytes.
template <class Text>
std::optional<Text> system_form(std::string&& generic) {
    using Unit = typename Text::value_type;
    if constexpr (std::is_same_v<Unit, char>) {
        return Text(std::move(generic));
    } else {
        auto units = from_wtf8<Unit>(generic);
        if (units) {
            std::replace(units->begin(), units->end(), Unit('/'), Unit('\\'));
        }
        return units;  // nothing when not WTF-8, as names there are written
    }
}

std::optional<PathText> parse_path(std::string_view field) {
    if (field.empty()) {
        return std::nullopt;
    }
    auto at = field.find('\\');
    if (at == std::string_view::npos) {
        return system_form<PathText>(std::string(field));  // as most names are
    }
    std::string generic(field.substr(0, at));
    for (; at < field.size(); ++at) {
        char c = field[at];
        if (c == '\\') {
            if (++at == field.size()) {
                return std::nullopt;
            }
            switch (field[at]) {
                case '\\':
                    c = '\\';
                    break;
                case 't':
                    c = '\t';
                    break;
                case 'n':
                    c = '\n';
                    break;
                case 'r':
                    c = '\r';
                    break;
                default:
                    return std::nullopt;
            }
        }
        generic += c;
    }
    return system_form<PathText>(std::move(generic));
}

template <class Number>
std::optional<Number> parse_number(std::string_view text, int base = 10) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// Splits off the text up to `separator` from `rest`; nothing when there is no separator.
std::optional<std::string_view> take_until(std::string_view& rest, char separator) {
    const auto at = rest.find(separator);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view field = rest.substr(0, at);
    rest.remove_prefix(at + 1);
    return field;
}

template <class Number>
void append_number(std::string& text, Number value, int base = 10) {
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value, base);
    text.append(digits, written.ptr);
}

void append_time(std::string& text, const FileTime& time) {
    append_number(text, time.seconds);
    char nanoseconds[10] = "000000000";
    for (std::uint32_t left = time.nanoseconds, at = 9; at > 0 && left > 0; left /= 10) {
        nanoseconds[--at] = static_cast<char>('0' + left % 10);
    }
    text += '.';
    text.append(nanoseconds, 9);
}

std::optional<FileTime> parse_time(std::string_view text) {
    const auto dot = text.find('.');
    if (dot == std::string_view::npos || text.size() - dot - 1 != 9) {
        return std::nullopt;
    }
    const auto seconds = parse_number<std::int64_t>(text.substr(0, dot));
    const auto nanoseconds = parse_number<std::uint32_t>(text.substr(dot + 1));
    if (!seconds || !nanoseconds || *nanoseconds >= 1'000'000'000) {
        return std::nullopt;
    }
    return FileTime{*seconds, *nanoseconds};
}

std::optional<ManifestEntry> parse_line(std::string_view line) {
    const auto hash = take_until(line, '\t');
    const auto size = take_until(line, '\t');
    const auto time = take_until(line, '\t');
    const auto bits = take_until(line, '\t');
    if (!hash || !size || !time || !bits) {
        return std::nullopt;
    }
    const auto parsed_hash = parse_hash(*hash);
    const auto parsed_size = parse_number<std::uint64_t>(*size);
    const auto parsed_time = parse_time(*time);
    const auto parsed_bits = parse_number<std::uint32_t>(*bits, 8);
    auto path = parse_path(line);
    if (!parsed_hash || !parsed_size || !parsed_time || !parsed_bits || !path) {
        return std::nullopt;
    }
    return ManifestEntry{{*parsed_size, *parsed_time, *parsed_bits, *parsed_hash},
                         std::move(*path)};
}

// As many entries as a slot's position can number, one taken for "empty".
constexpr std::size_t max_entries = std::numeric_limits<std::uint32_t>::max() - 1;

// A path's hash, folded to the 32 bits a slot keeps.
std::uint32_t path_hash(const PathText& path) {
    const std::uint64_t full = std::hash<PathText>{}(path);
    return static_cast<std::uint32_t>(full ^ (full >> 32));
}

}  // namespace

void Manifest::reserve(std::size_t files) {
    make_room(files);
    entries_.reserve(files);
}

bool Manifest::add(ManifestEntry entry) {
    make_room(entries_.size() + 1);
    const std::uint32_t hash = path_hash(entry.path);
    Slot& slot = slots_[slot_of(entry.path, hash)];
    if (slot.position != 0) {
        return false;
    }
    // The entry first: should it fail to be added, no slot points past the list.
    const std::uint64_t size = entry.size;
    entries_.push_back(std::move(entry));
    slot = {static_cast<std::uint32_t>(entries_.size()), hash};
    ++totals_.files;
    totals_.bytes += size;
    return true;
}

std::size_t Manifest::slot_of(const PathText& path, std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.position == 0 || (slot.hash == hash && entries_[slot.position - 1].path == path)) {
            return at;
        }
    }
}

void Manifest::make_room(std::size_t entries) {
    if (entries > max_entries) {
        throw std::length_error("too many files for a manifest");
    }
    if (entries * 2 <= slots_.size()) {
        return;
    }
    std::size_t count = std::max<std::size_t>(16, slots_.size());
    while (count / 2 < entries) {
        count *= 2;
    }
    std::vector<Slot> spread(count);
    const std::size_t mask = count - 1;
    for (const Slot& slot : slots_) {
        if (slot.position != 0) {
            std::size_t at = slot.hash & mask;
            while (spread[at].position != 0) {
                at = (at + 1) & mask;
            }
            spread[at] = slot;
        }
    }
    slots_ = std::move(spread);
}

bool Manifest::add_link(ManifestLink link) {
    if (find_link(link.path) != nullptr) {
        return false;
    }
    links_.push_back(std::move(link));
    return true;
}

const ManifestLink* Manifest::find_link(const PathText& path) const {
    const auto found =
        std::find_if(links_.begin(), links_.end(),
                     [&path](const ManifestLink& link) { return link.path == path; });
    return found == links_.end() ? nullptr : &*found;
}

const ManifestEntry* Manifest::find(const PathText& path) const {
    const auto at = index_of(path);
    return at ? &entries_[*at] : nullptr;
}

std::optional<std::size_t> Manifest::index_of(const PathText& path) const {
    if (slots_.empty()) {
        return std::nullopt;
    }
    const Slot& slot = slots_[slot_of(path, path_hash(path))];
    return slot.position == 0 ? std::nullopt : std::optional<std::size_t>(slot.position - 1);
}

ManifestText manifest_parts(std::span<const ManifestEntry> entries, std::chrono::sys_seconds made,
                            std::span<const PathText> left_out,
                            std::span<const ManifestLink> links) {
    // The fields but the path take at most 100 bytes a line.
    std::size_t length = 0;
    ManifestTotals totals;
    for (const ManifestEntry& entry : entries) {
        length += entry.path.size() + 100;
        ++totals.files;
        totals.bytes += entry.size;
    }
    ManifestText text;
    std::string& list = text.list;
    list.reserve(length);
    for (const PathText& folder : left_out) {
        list += left_out_mark;
        append_path(list, folder);
        list += '\n';
    }
    for (const ManifestLink& link : links) {
        list += link_mark;
        append_path(list, link.target.native());
        list += '\t';
        append_path(list, link.path);
        list += '\n';
    }
    for (const ManifestEntry& entry : entries) {
        append_hash_text(list, entry.hash);
        list += '\t';
        append_number(list, entry.size);
        list += '\t';
        append_time(list, entry.modified);
        list += "\t0";
        append_number(list, entry.bits, 8);
        list += '\t';
        append_path(list, entry.path);
        list += '\n';
    }
    const bool says_links = !links.empty();
    const bool says_left_out = says_links || !left_out.empty();
    const std::uint64_t written = says_links      ? links_version
                                  : says_left_out ? left_out_version
                                                  : made_version;
    text.header = std::string(magic) + std::to_string(written) + "\nmade " + utc_text(made) +
                  (says_left_out ? "\nleft-out " + std::to_string(left_out.size()) : "") +
                  (says_links ? "\nlinks " + std::to_string(links.size()) : "") + "\nfiles " +
                  std::to_string(totals.files) + "\nbytes " + std::to_string(totals.bytes) +
                  "\nlist-bytes " + std::to_string(list.size()) + "\nlist-xxh3-128 " +
                  hash_text(hash_of(list)) + "\n\n";
    return text;
}

std::string manifest_text(std::span<const ManifestEntry> entries, std::chrono::sys_seconds made,
                          std::span<const PathText> left_out, std::span<const ManifestLink> links) {
    ManifestText text = manifest_parts(entries, made, left_out, links);
    return text.header + text.list;
}

HeaderRead parse_manifest_header(std::string_view text) {
    std::string_view rest = text;
    const auto line = [&rest]() { return take_until(rest, '\n'); };
    // "name value" with the name expected; the value, or nothing.
    const auto field = [&line](std::string_view name) -> std::optional<std::string_view> {
        const auto read = line();
        if (!read || read->substr(0, name.size()) != name || read->size() <= name.size() ||
            (*read)[name.size()] != ' ') {
            return std::nullopt;
        }
        return read->substr(name.size() + 1);
    };
    const auto first = field(magic.substr(0, magic.size() - 1));
    const auto version_read = first ? parse_number<std::uint64_t>(*first) : std::nullopt;
    if (!version_read) {
        return {std::nullopt, ManifestProblem::not_manifest};
    }
    if (*version_read > version) {
        return {std::nullopt, ManifestProblem::newer_version};
    }
    if (*version_read < 1) {
        return {std::nullopt, ManifestProblem::not_manifest};
    }
    const bool says_made = *version_read >= made_version;
    const auto made = says_made ? field("made") : std::nullopt;
    const bool says_left_out = *version_read >= left_out_version;
    const auto left_out = says_left_out ? field("left-out") : std::nullopt;
    const bool says_links = *version_read >= links_version;
    const auto links = says_links ? field("links") : std::nullopt;
    const auto files = field("files");
    const auto bytes = field("bytes");
    const auto list_bytes = field("list-bytes");
    const auto list_hash = field("list-xxh3-128");
    const auto blank = line();
    ManifestHeader header;
    const auto parsed_files = files ? parse_number<std::uint64_t>(*files) : std::nullopt;
    const auto parsed_bytes = bytes ? parse_number<std::uint64_t>(*bytes) : std::nullopt;
    const auto parsed_list = list_bytes ? parse_number<std::uint64_t>(*list_bytes) : std::nullopt;
    const auto parsed_hash = list_hash ? parse_hash(*list_hash) : std::nullopt;
    // A count the version has, read; or 0 for one it has not.
    bool counts_read = true;
    const auto count = [&counts_read](bool said, const std::optional<std::string_view>& field) {
        if (!said) {
            return std::uint64_t{0};
        }
        const auto parsed = field ? parse_number<std::uint64_t>(*field) : std::nullopt;
        counts_read = counts_read && parsed.has_value();
        return parsed.value_or(0);
    };
    const std::uint64_t left_out_count = count(says_left_out, left_out);
    const std::uint64_t links_count = count(says_links, links);
    if ((says_made && !made) || !counts_read || !parsed_files || !parsed_bytes || !parsed_list ||
        !parsed_hash || !blank || !blank->empty()) {
        // A header cut short within the text read is a file cut short.
        return {std::nullopt,
                rest.empty() ? ManifestProblem::truncated : ManifestProblem::not_manifest};
    }
    header.totals = {*parsed_files, *parsed_bytes};
    header.left_out = left_out_count;
    header.links = links_count;
    if (made) {
        if (const auto moment = parse_utc_text(std::string(*made))) {
            header.made = std::chrono::floor<std::chrono::seconds>(*moment);
        }
    }
    header.header_bytes = text.size() - rest.size();
    header.list_bytes = *parsed_list;
    header.list_hash = *parsed_hash;
    return {header, ManifestProblem::not_manifest};
}

ManifestParse parse_manifest(std::string_view text) {
    const HeaderRead read = parse_manifest_header(text);
    if (!read.header) {
        return {std::nullopt, read.problem};
    }
    const ManifestHeader& header = *read.header;
    std::string_view list = text.substr(header.header_bytes);
    if (list.size() != header.list_bytes) {
        return {std::nullopt, ManifestProblem::truncated};
    }
    if (hash_of(list) != header.list_hash) {
        return {std::nullopt, ManifestProblem::damaged};
    }
    Manifest manifest;
    // Room for the files the header counts, but no more than the list could hold (a line
    // takes more than its hash): the header is not under the list's hash.
    manifest.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>(header.totals.files, list.size() / hash_digits)));
    for (std::uint64_t folder = 0; folder < header.left_out; ++folder) {
        const auto line = take_until(list, '\n');
        auto path = line && line->starts_with(left_out_mark)
                        ? parse_path(line->substr(left_out_mark.size()))
                        : std::nullopt;
        if (!path) {
            return {std::nullopt, ManifestProblem::damaged};
        }
        manifest.add_left_out(std::move(*path));
    }
    for (std::uint64_t link = 0; link < header.links; ++link) {
        const auto line = take_until(list, '\n');
        std::string_view rest = line && line->starts_with(link_mark)
                                    ? line->substr(link_mark.size())
                                    : std::string_view();
        const auto target_field = take_until(rest, '\t');
        auto target = target_field ? parse_path(*target_field) : std::nullopt;
        auto path = target ? parse_path(rest) : std::nullopt;
        if (!path || !manifest.add_link({std::move(*path), fs::path(std::move(*target))})) {
            return {std::nullopt, ManifestProblem::damaged};
        }
    }
    while (!list.empty()) {
        const auto line = take_until(list, '\n');
        auto entry = line ? parse_line(*line) : std::nullopt;
        if (!entry || !manifest.add(std::move(*entry))) {
            return {std::nullopt, ManifestProblem::damaged};
        }
    }
    if (manifest.totals() != header.totals) {
        return {std::nullopt, ManifestProblem::damaged};
    }
    return {std::move(manifest), ManifestProblem::damaged};
}

Manifest part_of(const Manifest& manifest, const std::filesystem::path& folder) {
    PathText prefix = folder.native();
    if (!prefix.empty() && prefix.back() != std::filesystem::path::preferred_separator) {
        prefix += std::filesystem::path::preferred_separator;
    }
    Manifest part;
    for (const ManifestEntry& entry : manifest.entries()) {
        if (entry.path.size() > prefix.size() && entry.path.starts_with(prefix)) {
            ManifestEntry inside = entry;
            inside.path.erase(0, prefix.size());
            part.add(std::move(inside));
        }
    }
    for (const ManifestLink& link : manifest.links()) {
        if (link.path.size() > prefix.size() && link.path.starts_with(prefix)) {
            ManifestLink inside = link;
            inside.path.erase(0, prefix.size());
            part.add_link(std::move(inside));
        }
    }
    return part;
}

}  // namespace larkspan::store
