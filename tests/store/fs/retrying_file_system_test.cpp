#include "store/fs/retrying_file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>

#include "store/fs/error_kinds.h"
#include "store/fs/native_file_system.h"
#include "support/fault_file_system.h"
#include "support/stepping_clock.h"
#include "support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#endif

// Renames, removals and the making of the program's own names, tried again while another
// program holds a file, over a file system that fails them a chosen number of times.
namespace larkspan::store {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Call;
using test::FaultFileSystem;

TEST(RetryingFileSystem, OnlyWhereOpenFilesBlockChangesIsTheNativeFileSystemWaiting) {
#ifdef _WIN32
    EXPECT_NE(&native_file_system(), &native_calls());
#else
    EXPECT_EQ(&native_file_system(), &native_calls());
    for (const int code : {EACCES, EPERM, EBUSY, ETXTBSY, EAGAIN}) {
        EXPECT_FALSE(says_held(std::error_code(code, std::generic_category()))) << code;
    }
#endif
}

#ifdef _WIN32

std::error_code system_error(DWORD code) {
    return {static_cast<int>(code), std::system_category()};
}

// A call the retry covers, made in the folder `dir` (which holds folder/file), and what it
// left once it took effect.
struct Blocked {
    const char* what;
    // The fault that blocks it `times` times with `error`.
    std::function<test::Fault(const fs::path& dir, std::error_code error, std::size_t times)> fault;
    std::function<std::error_code(FileSystem& fs, const fs::path& dir)> call;
    std::function<bool(const fs::path& dir)> done;
};

std::error_code remove_file(FileSystem& fs, const fs::path& dir) {
    const auto folder = fs.open_folder(dir / "folder", false);
    return folder ? fs.remove(**folder, Entry{"file", EntryKind::file, std::nullopt})
                  : folder.error();
}

// Takes and drops the claim on dir/folder/file, which stands there from an earlier holder.
std::error_code claim_file(FileSystem& fs, const fs::path& dir) {
    const auto claim = fs.lock(dir / "folder" / "file", LockKind::exclusive);
    if (!claim) {
        return claim.error();
    }
    return *claim ? std::error_code() : std::make_error_code(std::errc::device_or_resource_busy);
}

test::Fault blocking(Call kind, std::error_code error, std::size_t times) {
    return {.nth = 1, .kind = kind, .error = error, .times = times};
}

const Blocked blocked_calls[] = {
    {"renaming a folder",
     [](const fs::path&, std::error_code error, std::size_t times) {
         return blocking(Call::rename, error, times);
     },
     [](FileSystem& fs, const fs::path& dir) {
         return fs.rename(dir / "folder", dir / "renamed", false);
     },
     [](const fs::path& dir) { return fs::exists(dir / "renamed" / "file"); }},
    {"removing a file",
     [](const fs::path&, std::error_code error, std::size_t times) {
         return blocking(Call::remove, error, times);
     },
     remove_file, [](const fs::path& dir) { return !fs::exists(dir / "folder" / "file"); }},
    {"claiming a lock file left by an earlier holder",
     [](const fs::path&, std::error_code error, std::size_t times) {
         return blocking(Call::lock, error, times);
     },
     claim_file,
     // A claim let go takes its file along.
     [](const fs::path& dir) { return !fs::exists(dir / "folder" / "file"); }},
    {"making a folder whose name is still on its way out",
     // Such a name refuses even a look, which tells it from a free one.
     [](const fs::path& dir, std::error_code error, std::size_t times) {
         return test::Fault{.nth = 1, .path = dir / "new", .error = error, .times = 2 * times};
     },
     [](FileSystem& fs, const fs::path& dir) { return fs.make_folder(dir / "new"); },
     [](const fs::path& dir) { return fs::is_directory(dir / "new"); }},
};

const DWORD held_codes[] = {ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION};

class HeldFileRetryTest : public ::testing::Test {
  protected:
    // A fresh folder holding folder/file.
    fs::path fresh_dir() {
        const fs::path dir = temp / std::to_string(++dirs_);
        test::write_file(dir / "folder" / "file", "held for a while");
        return dir;
    }

    test::TempDir temp;

  private:
    int dirs_ = 0;
};

TEST_F(HeldFileRetryTest, ACallIsMadeOnceTheHolderLetsGo) {
    for (const auto& blocked : blocked_calls) {
        for (const DWORD code : held_codes) {
            SCOPED_TRACE(std::string(blocked.what) + ", " + system_error(code).message());
            const fs::path dir = fresh_dir();
            test::SteppingClock clock;
            FaultFileSystem holder(native_calls(), blocked.fault(dir, system_error(code), 3));
            RetryingFileSystem retry(holder, clock);
            EXPECT_FALSE(blocked.call(retry, dir));
            EXPECT_TRUE(blocked.done(dir));
            EXPECT_EQ(clock.pauses(), 3u);
            EXPECT_LT(clock.waited(), 1s) << "short pauses while the holder lets go at once";
        }
    }
}

TEST_F(HeldFileRetryTest, ACallStillBlockedAfterTheWholeWaitFailsSayingSo) {
    for (const auto& blocked : blocked_calls) {
        SCOPED_TRACE(blocked.what);
        const fs::path dir = fresh_dir();
        test::SteppingClock clock;
        test::Fault fault = blocked.fault(dir, system_error(ERROR_SHARING_VIOLATION), 1);
        fault.onwards = true;
        FaultFileSystem holder(native_calls(), fault);
        RetryingFileSystem retry(holder, clock);
        const std::error_code error = blocked.call(retry, dir);
        EXPECT_TRUE(was_held_too_long(error)) << error.message();
        EXPECT_EQ(error.value(), ERROR_SHARING_VIOLATION);
        EXPECT_EQ(error.message(), system_error(ERROR_SHARING_VIOLATION).message());
        EXPECT_FALSE(blocked.done(dir)) << "nothing changed";
        EXPECT_GE(clock.waited(), 10s);
        EXPECT_LE(clock.waited(), 10s + RetryLimits{}.longest_pause);
        EXPECT_LT(holder.calls(), 200u) << "tried at growing intervals, not in a tight loop";
    }
}

TEST_F(HeldFileRetryTest, WhatNoHolderCausesFailsAtOnce) {
    struct Case {
        const char* what;
        Call kind;
        std::error_code error;
        std::function<std::error_code(FileSystem& fs, const fs::path& dir)> call;
    };
    const auto read_file = [](FileSystem& fs, const fs::path& dir) {
        const auto folder = fs.open_folder(dir / "folder", false);
        return folder ? fs.open_file(**folder, "file").error() : folder.error();
    };
    const auto create_file = [](FileSystem& fs, const fs::path& dir) {
        const auto folder = fs.open_folder(dir / "folder", false);
        return folder ? fs.create_file(**folder, "new", Creation::exclusive, std::nullopt).error()
                      : folder.error();
    };
    const auto rename = [](FileSystem& fs, const fs::path& dir) {
        return fs.rename(dir / "folder", dir / "renamed", false);
    };
    const Case cases[] = {
        {"a rename that fails otherwise", Call::rename, system_error(ERROR_PATH_NOT_FOUND), rename},
        {"a rename on a full disk", Call::rename, std::make_error_code(std::errc::io_error),
         rename},
        // The browser's data folder is read while the browser may still run: what it holds
        // is left out of the copy, never waited for.
        {"reading a file", Call::open_file, system_error(ERROR_SHARING_VIOLATION), read_file},
        {"writing a file", Call::create_file, system_error(ERROR_ACCESS_DENIED), create_file},
        // A free name refused by its folder: no holder to wait for.
        {"making a folder where none may be made", Call::make_folder,
         system_error(ERROR_ACCESS_DENIED),
         [](FileSystem& fs, const fs::path& dir) { return fs.make_folder(dir / "new"); }},
        {"claiming a lock file where none may be made", Call::lock,
         system_error(ERROR_ACCESS_DENIED),
         [](FileSystem& fs, const fs::path& dir) {
             return fs.lock(dir / "new.lock", LockKind::exclusive).error();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = fresh_dir();
        test::SteppingClock clock;
        FaultFileSystem faulty(native_calls(), {.nth = 1, .kind = c.kind, .error = c.error});
        RetryingFileSystem retry(faulty, clock);
        EXPECT_EQ(c.call(retry, dir), c.error);
        EXPECT_EQ(clock.pauses(), 0u);
    }
}

#endif

}  // namespace
}  // namespace larkspan::store
