#include "core/texts.h"

#include <gtest/gtest.h>

#include <utility>
#include <variant>

#include <filesystem>
#include <string>
#include <vector>

#include "core/backup_service.h"
#include "store/error.h"

namespace larkspan::text {
namespace {

namespace fs = std::filesystem;

TEST(Texts, TheCopysStatusEveryFiftiethFile) {
    struct Case {
        std::uintmax_t done;
        std::uintmax_t total;
        bool finished;
        bool changes;
    };
    const Case cases[] = {
        {1, 1250, false, false},  {49, 1250, false, false},  {50, 1250, false, true},
        {51, 1250, false, false}, {1250, 1250, false, true}, {1250, 1250, true, false},
        {0, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.done);
        EXPECT_EQ(copied_changes({c.done, c.total, 0, c.finished}), c.changes);
    }
    EXPECT_EQ(copied(50, 50), "Copied 50 of 50 files...");
    EXPECT_EQ(copied(1250, 2000), "Copied 1,250 of 2,000 files...");
}

TEST(Texts, PercentageIsTruncatedInDoublePrecisionAndFullOnceFinished) {
    EXPECT_EQ(percent({29, 100, 0, false}), 28) << "29 / 100 * 100 is 28.999... in double";
    EXPECT_EQ(percent({50, 100, 0, false}), 50);
    EXPECT_EQ(percent({1, 3, 0, false}), 33);
    EXPECT_EQ(percent({100, 100, 0, false}), 100);
    EXPECT_EQ(percent({0, 0, 0, false}), 0);
    EXPECT_EQ(percent({0, 0, 0, true}), 100) << "a copy of no files is done";
    EXPECT_EQ(percent({3, 4, 0, true}), 100);
    EXPECT_EQ(percent({5, 4, 0, false}), 125) << "files that came after counting";
}

TEST(Texts, EveryRefusalIsWordedWithWhatItConcerns) {
    const store::Error space(store::fault::NotEnoughSpace{"/media/backups", 3 * 1024 * 1024, 1024});
    EXPECT_EQ(describe(space),
              "Not enough free space: the copy needs 3.0 MB, but the disk of /media/backups has "
              "only 1.0 KB free.");
    const store::Error not_copied(
        store::fault::FilesNotCopied{"/b", {{"Default/Cookies", "Permission denied"}}});
    EXPECT_EQ(describe(not_copied),
              "1 file of the backup could not be copied, so the data folder was not "
              "changed:\n\nDefault/Cookies: Permission denied");
    EXPECT_EQ(describe(store::Error(store::fault::CopyOntoItself{"/a", "/a/."})),
              "Cannot copy \"/a\" to \"/a/.\": they are the same folder.");
    EXPECT_EQ(describe(fs::filesystem_error("cannot rename", "/x", "/y",
                                            std::make_error_code(std::errc::permission_denied))),
              std::make_error_code(std::errc::permission_denied).message() + ": /x, /y");
    // Every fault has words of its own, never the plain summary: each kind of fault the
    // program knows, however many there come to be.
    [&]<std::size_t... kind>(std::index_sequence<kind...>) {
        (([&] {
             const store::Error error{store::Fault(std::in_place_index<kind>)};
             EXPECT_FALSE(describe(error).empty()) << kind;
             EXPECT_NE(describe(error), error.what()) << kind;
         }()),
         ...);
    }
    (std::make_index_sequence<std::variant_size_v<store::Fault>>{});
}

TEST(Texts, ANameUtf8CannotHoldIsStillNamed) {
    // Windows allows a lone surrogate in a name; elsewhere a name may be any bytes.
#ifdef _WIN32
    const fs::path name = std::wstring{L'a', wchar_t(0xD800), L'b'};
    const std::string shown =
        "a\xEF\xBF\xBD"
        "b";
#else
    const fs::path name =
        "a\xFF"
        "b";
    const std::string shown =
        "a\xFF"
        "b";
#endif
    const store::Error damaged(
        store::fault::FilesDamaged{"/b", {{name, store::FileProblem::Kind::damaged, ""}}});
    EXPECT_NE(describe(damaged).find(shown), std::string::npos);
    EXPECT_NE(skipped_warning({{name, "Access is denied."}}).find(shown), std::string::npos);
    EXPECT_NE(describe(store::Error(store::fault::NoSuchBackup{name, "/r"})).find(shown),
              std::string::npos);
}

TEST(Texts, ASystemFailureShowsItsCodeInEightHexDigits) {
    struct Case {
        const char* message;
        std::uint32_t code;
        const char* shown;
    };
    const Case cases[] = {
        {"Access is denied.", 0x80070005, "Access is denied. (0x80070005)"},
        {"", 0x8000FFFF, "Error 0x8000FFFF"},  // a code the system has no words for
        {"", 0x1, "Error 0x00000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(system_failure(c.message, c.code), c.shown);
    }
}

}  // namespace
}  // namespace larkspan::text
