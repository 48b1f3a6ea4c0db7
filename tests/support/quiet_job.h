#pragma once

#include <filesystem>

#include "core/backup_service.h"
#include "store/fs/native_file_system.h"

// What a job reports, and the browser it ends, for tests that run the operations directly
// and look at the disk.
namespace larkspan::test {

class NoProgress final : public ProgressSink {
  public:
    void stage(Stage) override {}
    void copied(const store::CopyProgress&) override {}
};

// No browser runs in these tests.
class NoBrowser final : public Browser {
  public:
    void end() override {}
    bool running() override { return false; }
};

// A job that reports nowhere and ends no browser, for running the service's operations
// directly.
struct QuietJob {
    NoProgress progress;
    StopSwitch stop;
    NoBrowser browser;

    Job job() { return Job{progress, stop, browser}; }
};

// The service over `data_folder` with its backups under `root`, on `fs`.
inline BackupService service_over(const std::filesystem::path& data_folder,
                                  const std::filesystem::path& root,
                                  store::FileSystem& fs = store::native_file_system()) {
    Places places;
    places.data_folder = data_folder;
    return BackupService(places, fs, root);
}

// The answer to a question about a backup whose manifest cannot be trusted: yes.
inline bool restore_unchecked(const UncheckedRestore&) {
    return true;
}

}  // namespace larkspan::test
