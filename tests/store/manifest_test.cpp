// The manifest's text: what it writes reads back the same, whatever a name holds, and what
// is not a whole manifest never reads as one.
#include "store/manifest.h"

#include <gtest/gtest.h>

#include <string>

namespace larkspan::store {
namespace {

namespace fs = std::filesystem;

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
        EXPECT_TRUE(manifest.add({name.native(), n * 1000,
                                  FileTime{static_cast<std::int64_t>(1700000000 + n), 7},
                                  static_cast<std::uint32_t>(0600 + n), ContentHash{n, ~n}}));
    }
    EXPECT_FALSE(manifest.add({names[0].native(), 1, {}, 0, {}})) << "a path only once";
    return manifest;
}

TEST(Manifest, ReadsBackWhatItWroteWhateverTheNamesHold) {
    const Manifest written = sample();
    const std::string text = manifest_text(written.entries());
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
    // The totals come from the start alone, as the list reads them.
    const auto header = parse_manifest_header(text.substr(0, 200));
    ASSERT_TRUE(header.header);
    EXPECT_EQ(header.header->totals, (ManifestTotals{5, 15000}));
}

#ifndef _WIN32
// Names on POSIX are bytes, UTF-8 or not: the manifest keeps them as they are.
TEST(Manifest, KeepsANameThatIsNotUtf8AsItsBytes) {
    Manifest written;
    const std::string name =
        "Default/not\xff"
        "utf8";
    ASSERT_TRUE(written.add({name, 1, {}, 0644, {}}));
    const auto read = parse_manifest(manifest_text(written.entries()));
    ASSERT_TRUE(read.manifest);
    ASSERT_EQ(read.manifest->entries().size(), 1u);
    EXPECT_EQ(read.manifest->entries()[0].path, name);
}
#endif

TEST(Manifest, WhatIsNotAWholeManifestNeverReadsAsOne) {
    const std::string text = manifest_text(sample().entries());
    const std::size_t list = text.find("\n\n") + 2;
    struct Case {
        const char* what;
        std::string text;
        ManifestProblem problem;
    };
    std::string flipped = text;
    flipped[list + 3] ^= 0x01;
    std::string wrong_totals = text;
    wrong_totals.replace(wrong_totals.find("files 5"), 7, "files 6");
    // More files than memory could hold: the header is not under the list's hash.
    std::string huge_count = text;
    huge_count.replace(huge_count.find("files 5"), 7, "files 18446744073709551615");
    const Case cases[] = {
        {"empty", "", ManifestProblem::not_manifest},
        {"another file", "{\"not\": \"ours\"}\n", ManifestProblem::not_manifest},
        {"a newer version", "larkspan-manifest 2\n" + text.substr(text.find('\n') + 1),
         ManifestProblem::newer_version},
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

}  // namespace
}  // namespace larkspan::store
