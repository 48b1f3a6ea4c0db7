// Linux only: the open action, with a stand-in xdg-open on PATH.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include "platform/open_folder.h"
#include "support/temp_dir.h"

namespace larkspan::platform {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

class OpenFolder : public ::testing::Test {
  protected:
    OpenFolder() : saved_path_(std::getenv("PATH") ? std::getenv("PATH") : "") {}
    ~OpenFolder() override { ::setenv("PATH", saved_path_.c_str(), 1); }

    // PATH starts with `folder`, followed by the system's own folders when `with_system`.
    void use_path(const fs::path& folder, bool with_system) {
        const std::string path = folder.string() + (with_system ? ":/usr/bin:/bin" : "");
        ::setenv("PATH", path.c_str(), 1);
    }

    TempDir temp;

  private:
    std::string saved_path_;
};

TEST_F(OpenFolder, HandsThePathToTheDesktopsOpenerAsOneArgument) {
    const fs::path bin = temp / "bin";
    const fs::path seen = temp / "seen";
    // Writes each argument on a line of its own, then lingers like a file browser would.
    test::write_file(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" +
                                           seen.string() + ".part\"\nmv \"" + seen.string() +
                                           ".part\" \"" + seen.string() + "\"\nexec sleep 30\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    use_path(bin, true);
    const fs::path folder = temp / "Backups; rm -rf $HOME 'quoted' \"x\"";
    fs::create_directories(folder);

    const auto started = std::chrono::steady_clock::now();
    open_folder(folder);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10))
        << "does not wait for the file browser";
    for (int i = 0; i < 1000 && !fs::exists(seen); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(test::read_file(seen), "1\n" + folder.string() + "\n");
}

TEST_F(OpenFolder, SaysWhenThereIsNoOpener) {
    struct Case {
        const char* what;
        std::string opener;  // the stand-in's content; empty: none at all
    };
    const Case cases[] = {
        {"none on PATH", ""},
        {"one that cannot run", "not a program"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir bin;
        if (!c.opener.empty()) {
            test::write_file(bin / "xdg-open", c.opener);
            fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        }
        use_path(bin.path(), false);
        try {
            open_folder(temp.path());
            ADD_FAILURE() << "no failure reported";
        } catch (const std::exception& failure) {
            EXPECT_NE(std::string(failure.what()).find("xdg-open"), std::string::npos)
                << failure.what();
        }
    }
}

}  // namespace
}  // namespace larkspan::platform
