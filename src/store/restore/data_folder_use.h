#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "store/fs/file_lock.h"
#include "store/fs/file_system.h"

// Backups read the data folder `D` only while no restore replaces it, and a restore replaces
// it only while no backup reads it, whichever programs run them: each holds a claim on
// `D.larkspan-use` beside it, shared among backups, alone for a restore (and for the
// start-up recovery of one).
namespace larkspan::store {

class DataFolderUse {
  public:
    enum class Kind {
        reading,    // a backup copies the data folder
        replacing,  // a restore, or its recovery, changes what stands under its name
    };
    // Called between tries while another program holds the claim the other way; throws to
    // give up (store::Stopped, say).
    using Wait = std::function<void()>;

    // Takes the claim of `kind` on `data_folder`, calling `wait` between tries while it is
    // held the other way; without `wait`, throws Error (Fault::data_folder_in_use) at once.
    // Where the claim's file cannot be made (a folder that cannot be written to, a link or
    // a folder in its place), a backup reads unclaimed, as no restore can work there
    // either; a restore throws std::filesystem::filesystem_error, or Error
    // (Fault::not_a_file) naming what stands there.
    DataFolderUse(FileSystem& fs, const std::filesystem::path& data_folder, Kind kind,
                  const Wait& wait = {});
    // The claim, or nothing while it is held the other way. Throws as the constructor does.
    static std::unique_ptr<DataFolderUse> try_take(FileSystem& fs,
                                                   const std::filesystem::path& data_folder,
                                                   Kind kind);
    ~DataFolderUse();
    DataFolderUse(const DataFolderUse&) = delete;
    DataFolderUse& operator=(const DataFolderUse&) = delete;

  private:
    DataFolderUse() = default;
    // True once held, or once it turned out a backup must read unclaimed.
    bool take(FileSystem& fs, const std::filesystem::path& data_folder, Kind kind);

    std::unique_ptr<FileLock> claim_;
};

// Where the claim of `data_folder` is.
std::filesystem::path data_folder_use_path(const std::filesystem::path& data_folder);

}  // namespace larkspan::store
