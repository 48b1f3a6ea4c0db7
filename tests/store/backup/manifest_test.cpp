// The manifest's text: what it writes reads back the same, whatever a name holds, and what
// is not a whole manifest never reads as one.
#include "store/backup/manifest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace larkspan::store {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// When the sample's backup was made: 01:10 EST on the night New York's clocks went back.
constexpr std::chrono::sys_seconds made = std::chrono::sys_days{2026y / 11 / 1} + 6h + 10min;

// Builds the five entries that several tests share. Four of the names hold something the text
// could trip over: a tab, line breaks, a backslash, letters outside ASCII. The sizes run from 1000
// to 5000, which is where the total of 15000 in the tests comes from.
Manifest sample() {
    Manifest manifest;
    const fs::path names[] = {
        "Local State",
        fs::path("Default") / "tab\there",
        fs::path("Default") / "line\nfeed\rreturn",
        fs::path("Default") / "back\\slash",
        fs::path("Default") / "\xc3\xa9t\xc3\xa9",
    };
    std::uint64_t n = 0;
    for (const auto& name : names) {
        ++n;
        // Each field gets its own value from n, so that a mixed-up field or entry shows. The first
        // entry has size 1000, time 1700000001 s and 7 ns, bits 0601, and a hash whose halves are
        // 1 and its complement.
        EXPECT_TRUE(manifest.add({{n * 1000, FileTime{static_cast<std::int64_t>(1700000000 + n), 7},
                                   static_cast<std::uint32_t>(0600 + n), ContentHash{n, ~n}},
                                  name.native()}));
    }
    // The refused entry must leave no trace: had its one byte been counted, the totals would be
    // 15001 and not 15000.
    EXPECT_FALSE(manifest.add({{1, {}, 0, {}}, names[0].native()})) << "a path only once";
    return manifest;
}

TEST(Manifest, ReadsBackWhatItWroteWhateverTheNamesHold) {
    const Manifest written = sample();
    const std::string text = manifest_text(written.entries(), made);
    // With no folders left out and no links, version 2 is written. The comparison stops before
    // "bytes", as the later lines depend on the list's length and hash. 01:10 EST is written as
    // 06:10 UTC.
    EXPECT_EQ(text.substr(0, text.find("bytes")),
              "larkspan-manifest 2\nmade 2026-11-01T06:10:00Z\nfiles 5\n");
    const auto read = parse_manifest(text);
    ASSERT_TRUE(read.manifest);
    EXPECT_EQ(read.manifest->totals(), (ManifestTotals{5, 15000}));
    ASSERT_EQ(read.manifest->entries().size(), written.entries().size());
    for (const auto& entry : written.entries()) {
        const ManifestEntry* found = read.manifest->find(entry.path);
        ASSERT_NE(found, nullptr) << fs::path(entry.path);
        EXPECT_EQ(found->size, entry.size);
        EXPECT_EQ(found->modified, entry.modified);
        EXPECT_EQ(found->bits, entry.bits);
        EXPECT_EQ(found->hash, entry.hash);
    }
    // The totals and the moment come from the start alone, as the list reads them.
    const auto header = parse_manifest_header(text.substr(0, 200));
    // The header is about 130 characters long here, so 200 hold it whole and break off inside the
    // list. The header has to read without the rest.
    ASSERT_TRUE(header.header);
    EXPECT_EQ(header.header->totals, (ManifestTotals{5, 15000}));
    EXPECT_EQ(header.header->made, made);
}

// Names on POSIX are bytes, UTF-8 or not, and on Windows 16-bit units, lone surrogates
// included: the manifest keeps each as it is (on Windows in WTF-8, so that a valid name is
// UTF-8).
TEST(Manifest, KeepsAnyNameTheSystemAllows) {
#ifdef _WIN32
    // 0xD800 is the first half of a surrogate pair with no second half. WTF-8 writes it as the
    // three bytes ED A0 80, and the backslash between folders becomes a slash.
    const PathText name = std::wstring(L"Default\\lone") + wchar_t(0xD800) + L"surrogate";
    const std::string written_as = "Default/lone\xed\xa0\x80surrogate";
#else
    // The byte 0xff occurs in no valid UTF-8, so this name survives only if it is kept as raw
    // bytes.
    const PathText name =
        "Default/not\xff"
        "utf8";
    const std::string written_as = name;
#endif
    Manifest written;
    ASSERT_TRUE(written.add({{1, {}, 0644, {}}, name}));
    const std::string text = manifest_text(written.entries(), made);
    // The tab before and the line feed after make sure that the name fills the whole last field of
    // its line.
    EXPECT_NE(text.find("\t" + written_as + "\n"), std::string::npos) << text;
    const auto read = parse_manifest(text);
    ASSERT_TRUE(read.manifest);
    ASSERT_EQ(read.manifest->entries().size(), 1u);
    EXPECT_EQ(read.manifest->entries()[0].path, name);
}

TEST(Manifest, WhatIsNotAWholeManifestNeverReadsAsOne) {
    const std::string text = manifest_text(sample().entries(), made);
    // The first empty line ends the header; the 2 steps over both line feeds to the first
    // character of the list.
    const std::size_t list = text.find("\n\n") + 2;
    struct Case {
        const char* what;
        std::string text;
        ManifestProblem problem;
    };
    std::string flipped = text;
    // This is a digit of the first entry's hash. Flipping its lowest bit turns '0' into '1', so
    // the line is still well formed and only the hash over the list can tell.
    flipped[list + 3] ^= 0x01;
    std::string wrong_totals = text;
    // The list still matches its length and hash, so the damage is found only by comparing the
    // count with the five lines.
    wrong_totals.replace(wrong_totals.find("files 5"), 7, "files 6");
    // More files than memory could hold: the header is not under the list's hash.
    std::string huge_count = text;
    // Making room for this many entries before comparing the count with the list would end in an
    // exception instead of the answer "damaged".
    huge_count.replace(huge_count.find("files 5"), 7, "files 18446744073709551615");
    // The problem depends on how far the reading gets. A first line that is not understood is
    // not_manifest, or newer_version if its number is too high. A list shorter or longer than the
    // header says is truncated, and a list of the right length with wrong contents is damaged.
    const Case cases[] = {
        {"empty", "", ManifestProblem::not_manifest},
        {"another file", "{\"not\": \"ours\"}\n", ManifestProblem::not_manifest},
        {"a newer version", "larkspan-manifest 5\n" + text.substr(text.find('\n') + 1),
         ManifestProblem::newer_version},
        {"no version", "larkspan-manifest 0\n" + text.substr(text.find('\n') + 1),
         ManifestProblem::not_manifest},
        {"cut short", text.substr(0, text.size() - 10), ManifestProblem::truncated},
        {"longer", text + "extra\n", ManifestProblem::truncated},
        {"a flipped bit in the list", flipped, ManifestProblem::damaged},
        {"totals that do not add up", wrong_totals, ManifestProblem::damaged},
        {"a count of files beyond any list", huge_count, ManifestProblem::damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = parse_manifest(c.text);
        EXPECT_FALSE(read.manifest);
        EXPECT_EQ(read.problem, c.problem);
    }
}

// A backup that holds links to folders names them and where they lead, in version 4 only;
// a count that does not match its lines is damage.
TEST(Manifest, TheLinksABackupHoldsAreKeptInVersionFour) {
    const Manifest written = sample();
    const std::vector<PathText> left_out = {(fs::path("Default") / "Cache").native()};
    // Where a link leads is kept as it was given, absolute or relative. The second link has a tab
    // in both fields, as both need escaping.
    const std::vector<ManifestLink> links = {
        {fs::path("Profile 1").native(), fs::path("/media/other disk/Profile 1")},
        {(fs::path("Default") / "tab\there").native(), fs::path("../tab\there")}};
    const std::string text = manifest_text(written.entries(), made, left_out, links);
    EXPECT_EQ(text.substr(0, text.find("files")),
              "larkspan-manifest 4\nmade 2026-11-01T06:10:00Z\nleft-out 1\nlinks 2\n");
    // The list opens with the left-out folders, then the links, then the files. A link's line
    // gives where it leads first and its own path last, and a tab inside either is written as a
    // backslash and a "t".
    EXPECT_NE(text.find("\n\nleft-out\tDefault/Cache\nlink\t/media/other disk/Profile 1\t"
                        "Profile 1\nlink\t../tab\\there\tDefault/tab\\there\n"),
              std::string::npos)
        << text;
    const auto read = parse_manifest(text);
    ASSERT_TRUE(read.manifest);
    EXPECT_EQ(read.manifest->links(), links);
    EXPECT_EQ(read.manifest->left_out(), left_out);
    EXPECT_EQ(read.manifest->entries().size(), 5u);
    // Links alone call for version 4, even with nothing left out. The first line is 20 characters
    // long with its line feed.
    EXPECT_EQ(manifest_text(written.entries(), made, {}, links).substr(0, 20),
              "larkspan-manifest 4\n");
    EXPECT_TRUE(parse_manifest(manifest_text(written.entries(), made)).manifest->links().empty());
    for (const char* count : {"links 1", "links 3"}) {
        std::string miscounted = text;
        // The header is not under the list's hash, so nothing but counting the link lines can show
        // this change.
        miscounted.replace(miscounted.find("links 2"), 7, count);
        EXPECT_EQ(parse_manifest(miscounted).problem, ManifestProblem::damaged) << count;
    }
}

// A backup that left folders out (the browser's caches) names them, in version 3; one that
// left none out is written in version 2, as before, for every earlier reader.
TEST(Manifest, TheFoldersABackupLeftOutAreKeptInVersionThree) {
    const Manifest written = sample();
    const std::vector<PathText> left_out = {
        (fs::path("Default") / "Cache").native(), (fs::path("Default") / "Code Cache").native(),
        (fs::path("Profile 1") / "tab\there").native(), fs::path("GrShaderCache").native()};
    const std::string text = manifest_text(written.entries(), made, left_out);
    EXPECT_EQ(text.substr(0, text.find("bytes")),
              "larkspan-manifest 3\nmade 2026-11-01T06:10:00Z\nleft-out 4\nfiles 5\n");
    EXPECT_NE(text.find("\n\nleft-out\tDefault/Cache\nleft-out\tDefault/Code Cache\n"
                        "left-out\tProfile 1/tab\\there\nleft-out\tGrShaderCache\n"),
              std::string::npos)
        << text;
    const auto read = parse_manifest(text);
    ASSERT_TRUE(read.manifest);
    EXPECT_EQ(read.manifest->left_out(), left_out);
    EXPECT_EQ(read.manifest->totals(), (ManifestTotals{5, 15000}));
    EXPECT_EQ(read.manifest->entries().size(), 5u);
    // The start alone tells how many folders were left out; their names are in the list, which may
    // be cut off here.
    const auto header = parse_manifest_header(text.substr(0, 300));
    ASSERT_TRUE(header.header);
    EXPECT_EQ(header.header->left_out, 4u);
    EXPECT_EQ(parse_manifest_header(manifest_text(written.entries(), made)).header->left_out, 0u);

    struct Case {
        const char* what;
        std::string text;
        ManifestProblem problem;
    };
    std::string fewer = text;
    // The search finds the header's line, since in the list a tab and not a space follows
    // "left-out".
    fewer.replace(fewer.find("left-out 4"), 10, "left-out 3");
    std::string more = text;
    more.replace(more.find("left-out 4"), 10, "left-out 5");
    std::string unsaid = text;
    unsaid.erase(unsaid.find("left-out 4\n"), 11);
    // A wrong count leaves a readable header that disagrees with its list, which is damage.
    // Without the count the header itself is not one of version 3, so the text is no manifest.
    const Case cases[] = {
        {"a folder more than the header says", fewer, ManifestProblem::damaged},
        {"a folder less than the header says", more, ManifestProblem::damaged},
        {"version 3 without its count", unsaid, ManifestProblem::not_manifest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto broken = parse_manifest(c.text);
        EXPECT_FALSE(broken.manifest);
        EXPECT_EQ(broken.problem, c.problem);
    }
}

// A manifest whose header is right for `list`, so that only the list's lines can be wrong.
std::string with_header(const std::string& list, std::uint64_t files, std::uint64_t bytes) {
    // Length and hash are taken from the list itself, even a malformed one. The files and bytes
    // come from the caller and have to fit the lines: a single file of size 5 needs 1 and 5.
    // Version 1 is the plainest header, with no moment and no other counts.
    return "larkspan-manifest 1\nfiles " + std::to_string(files) + "\nbytes " +
           std::to_string(bytes) + "\nlist-bytes " + std::to_string(list.size()) +
           "\nlist-xxh3-128 " + hash_text(hash_of(list)) + "\n\n" + list;
}

// Manifests written before backups recorded when they were made (version 1) read as they
// always did, without a moment; in version 2 the moment's line must be there, though a
// time it cannot read loses only the moment.
TEST(Manifest, EachVersionReadsByItsOwnHeader) {
    const std::string hash = "0123456789abcdef00000000000000ff";
    const std::string list = hash + "\t5\t1700000000.000000007\t0644\tDefault/x\n";
    const std::string first = with_header(list, 1, 5);
    // Other first lines can be put before this part without spoiling it, because the list's length
    // and hash do not cover the header.
    const std::string rest = first.substr(first.find('\n') + 1);  // from "files"
    struct Case {
        const char* what;
        std::string text;
        bool reads;
        std::optional<std::chrono::sys_seconds> made;
    };
    const Case cases[] = {
        {"version 1", first, true, std::nullopt},
        {"version 2", "larkspan-manifest 2\nmade 2026-11-01T06:10:00Z\n" + rest, true, made},
        {"version 2, a time it cannot read", "larkspan-manifest 2\nmade yesterday\n" + rest, true,
         std::nullopt},
        {"version 2 without its moment", "larkspan-manifest 2\n" + rest, false, std::nullopt},
        {"version 1 with a moment", "larkspan-manifest 1\nmade 2026-11-01T06:10:00Z\n" + rest,
         false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto header = parse_manifest_header(c.text);
        const auto read = parse_manifest(c.text);
        // Both readers have to agree on each text. Stopping here on a mismatch also keeps the
        // lines below from looking into an empty optional.
        ASSERT_EQ(header.header.has_value(), c.reads);
        ASSERT_EQ(read.manifest.has_value(), c.reads);
        if (c.reads) {
            EXPECT_EQ(header.header->made, c.made);
            EXPECT_EQ(header.header->totals, (ManifestTotals{1, 5}));
            EXPECT_EQ(read.manifest->entries().size(), 1u);
        }
    }
}

TEST(Manifest, ReadsOnlyLinesAsTheyAreWritten) {
    const std::string hash = "0123456789abcdef00000000000000ff";
    const std::string time = "1700000000.000000007";
    const auto line = [&](std::string fields) { return fields + "\n"; };
    const std::string good = line(hash + "\t5\t" + time + "\t0644\tDefault/x\\ty\\\\z");
    // The good line is read first. It shows that the form the bad lines are varied from is
    // accepted, so each of them fails by its own change.
    const auto read = parse_manifest(with_header(good, 1, 5));
    ASSERT_TRUE(read.manifest);
    ASSERT_EQ(read.manifest->entries().size(), 1u);
    const ManifestEntry& entry = read.manifest->entries()[0];
    EXPECT_EQ(fs::path(entry.path), fs::path("Default") / "x\ty\\z");
    EXPECT_EQ(entry.size, 5u);
    EXPECT_EQ(entry.modified, (FileTime{1700000000, 7}));
    EXPECT_EQ(entry.bits, 0644u);
    // The first 16 digits are the first half of the hash, the last 16 the second.
    EXPECT_EQ(entry.hash, (ContentHash{0x0123456789abcdef, 0xff}));

    struct Case {
        const char* what;
        std::string list;
    };
    const std::string rest = "\t" + time + "\t0644\tDefault/x";
    // Numbers are taken only in the one form the writer gives them. Nanoseconds have exactly nine
    // digits, as with fewer it would be unclear whether 00000007 means 7 or 70.
    // 18446744073709551616 is 2 to the power of 64, one more than a 64-bit size can hold. The case
    // without a size has two tabs in a row, which is an empty field.
    const Case cases[] = {
        {"a short hash", line(hash.substr(1) + "\t5" + rest)},
        {"a long hash", line(hash + "0\t5" + rest)},
        {"a hash that is not hexadecimal", line("g" + hash.substr(1) + "\t5" + rest)},
        {"a hash in capitals", line("ABCDEF" + hash.substr(6) + "\t5" + rest)},
        {"no size", line(hash + "\t" + rest)},
        {"a signed size", line(hash + "\t+5" + rest)},
        {"a negative size", line(hash + "\t-5" + rest)},
        {"a size with more after it", line(hash + "\t5x" + rest)},
        {"a size beyond 64 bits", line(hash + "\t18446744073709551616" + rest)},
        {"a time without nanoseconds", line(hash + "\t5\t1700000000\t0644\tDefault/x")},
        {"a time with 8 digits of nanoseconds",
         line(hash + "\t5\t1700000000.00000007\t0644\tDefault/x")},
        {"a time with 10 digits of nanoseconds",
         line(hash + "\t5\t1700000000.0000000070\t0644\tDefault/x")},
        {"a time that is not a number", line(hash + "\t5\tnow.000000007\t0644\tDefault/x")},
        {"bits that are not octal", line(hash + "\t5\t" + time + "\t0648\tDefault/x")},
        {"no bits", line(hash + "\t5\t" + time + "\t\tDefault/x")},
        {"no path", line(hash + "\t5\t" + time + "\t0644\t")},
        {"no path field", line(hash + "\t5\t" + time + "\t0644")},
        {"an unknown escape", line(hash + "\t5" + rest + "\\x")},
        {"an escape cut short", line(hash + "\t5" + rest + "\\")},
        {"a last line without its line feed", hash + "\t5" + rest},
        {"an empty line", "\n" + line(hash + "\t5" + rest)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The header's length and hash fit even the bad list, so the refusal has to come from
        // reading the lines.
        const auto bad = parse_manifest(with_header(c.list, 1, 5));
        EXPECT_FALSE(bad.manifest);
        EXPECT_EQ(bad.problem, ManifestProblem::damaged);
    }
    // Two files and 10 bytes are right for the doubled line, which leaves the repeated path as the
    // only fault.
    const auto twice = parse_manifest(with_header(good + good, 2, 10));
    EXPECT_FALSE(twice.manifest) << "a path listed twice";
}

// The index finds every path it holds, through its growth and whatever their hashes share
// (so many paths that some share the part of their hash the index keeps), and nothing else.
TEST(Manifest, FindsEachOfManyPathsAndNoOther) {
    Manifest manifest;
    constexpr std::uint64_t count = 300000;
    for (std::uint64_t n = 0; n < count; ++n) {
        const fs::path path = fs::path("Default") / ("f" + std::to_string(n));
        // The size is the entry's own number, so a lookup that lands on another entry is noticed
        // below.
        ASSERT_TRUE(manifest.add({{n, {}, 0600, {}}, path.native()}));
    }
    // A second pass, so that paths added early are looked up after the index has reached its full
    // size.
    for (std::uint64_t n = 0; n < count; ++n) {
        const fs::path path = fs::path("Default") / ("f" + std::to_string(n));
        const ManifestEntry* found = manifest.find(path.native());
        ASSERT_NE(found, nullptr) << n;
        EXPECT_EQ(found->size, n);
        // Entries are numbered from 0 in the order they were added.
        EXPECT_EQ(manifest.index_of(path.native()), n);
        EXPECT_FALSE(manifest.add({{0, {}, 0, {}}, path.native()})) << n;
        // The same file name under another folder must not be found: the whole path counts, not
        // its end.
        EXPECT_EQ(manifest.find((fs::path("Other") / ("f" + std::to_string(n))).native()), nullptr);
    }
    // Default is part of each path added but was never added itself.
    EXPECT_EQ(manifest.find(fs::path("Default").native()), nullptr);
    EXPECT_EQ(manifest.find(PathText()), nullptr);
    // The sizes 0 to 299999 add up to 44999850000, more than 32 bits hold. The count also shows
    // that the refused second adds changed nothing.
    EXPECT_EQ(manifest.totals(), (ManifestTotals{count, count * (count - 1) / 2}));
    // The expected std::length_error means that the number itself is refused; running out of
    // memory would be std::bad_alloc.
    EXPECT_THROW(manifest.reserve(std::numeric_limits<std::uint32_t>::max()), std::length_error)
        << "room for more than the index can number";
}

}  // namespace
}  // namespace larkspan::store
