#include "store/fs/case_names.h"

#include <gtest/gtest.h>

#include "store/fs/native_file_system.h"
#include "support/case_blind_file_system.h"
#include "support/temp_dir.h"
#include "support/tree_contents.h"

namespace larkspan::store {
namespace {

namespace fs = std::filesystem;

fs::path utf8_name(const char* text) {
    return fs::path(reinterpret_cast<const char8_t*>(text));
}

// Names a file system that ignores case takes for one have one key, within ASCII and
// beyond it; names it keeps apart have different keys.
TEST(CaseNames, NamesAlikeButForCaseShareTheirKey) {
    struct Case {
        const char* a;
        const char* b;
        bool alike;
    };
    const Case cases[] = {
        {"Cookies", "cookies", true},
        {"Local State", "LOCAL STATE", true},
        {"\u00c9t\u00e9", "\u00e9T\u00c9", true},
        {"\u0416\u0443\u043a", "\u0436\u0443\u043a", true},
        {"\u03a3\u03b1", "\u03c3\u03b1", true},
        {"a", "b", false},
        {"a", "\u00e1", false},
        {"Cookies", "Cookies-journal", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(case_key(utf8_name(c.a)) == case_key(utf8_name(c.b)), c.alike);
    }
}

// The probe tells a folder that keeps case apart from one that does not, and leaves
// nothing in either.
TEST(CaseNames, TheProbeAsksTheFolderItselfAndLeavesNothing) {
    const test::TempDir temp;
    fs::create_directories(temp / "folder");
    test::CaseBlindFileSystem blind(native_file_system(), temp / "folder");
    EXPECT_FALSE(tells_case_apart(blind, temp / "folder"));
    EXPECT_TRUE(test::names_in(temp / "folder").empty());
    test::write_file(temp / "Probe", "");
    // Where the system itself takes two such names for one (Windows), it says so too.
    const bool apart = !fs::exists(temp / "probe");
    EXPECT_EQ(tells_case_apart(native_file_system(), temp / "folder"), apart);
    EXPECT_TRUE(test::names_in(temp / "folder").empty());
    EXPECT_THROW(tells_case_apart(native_file_system(), temp / "missing"), fs::filesystem_error);
}

}  // namespace
}  // namespace larkspan::store
