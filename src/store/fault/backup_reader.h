#pragma once

// Who reads a backup for as long as a job runs: no deletion or prune removes it meanwhile.
namespace larkspan::store {

enum class BackupReader {
    restore,  // copies it in place of the data folder
    verify,   // holds its files against its manifest
};

}  // namespace larkspan::store
