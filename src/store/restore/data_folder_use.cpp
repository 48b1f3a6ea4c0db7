#include "store/restore/data_folder_use.h"

#include "store/fault/error.h"

namespace larkspan::store {

namespace fs = std::filesystem;

fs::path data_folder_use_path(const fs::path& data_folder) {
    const fs::path folder = data_folder.has_filename() ? data_folder : data_folder.parent_path();
    return fs::path(folder.native() + fs::path(".larkspan-use").native());
}

DataFolderUse::DataFolderUse(FileSystem& fs, const fs::path& data_folder, Kind kind,
                             const Wait& wait) {
    while (!take(fs, data_folder, kind)) {
        if (!wait) {
            throw Error(fault::DataFolderInUse{data_folder});
        }
        wait();
    }
}

std::unique_ptr<DataFolderUse> DataFolderUse::try_take(FileSystem& fs, const fs::path& data_folder,
                                                       Kind kind) {
    std::unique_ptr<DataFolderUse> use(new DataFolderUse());
    if (!use->take(fs, data_folder, kind)) {
        return nullptr;
    }
    return use;
}

DataFolderUse::~DataFolderUse() = default;

bool DataFolderUse::take(FileSystem& fs, const fs::path& data_folder, Kind kind) {
    const bool reading = kind == Kind::reading;
    try {
        claim_ = FileLock::try_take(fs, data_folder_use_path(data_folder),
                                    reading ? LockKind::shared : LockKind::exclusive);
    } catch (...) {
        // Its file cannot be made, or what stands there is no file: a restore cannot claim
        // it either.
        if (!reading) {
            throw;
        }
        return true;  // unclaimed: nothing can replace the data folder from here either
    }
    return claim_ != nullptr;
}

}  // namespace larkspan::store
