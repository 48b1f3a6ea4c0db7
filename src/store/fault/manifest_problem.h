#pragma once

namespace larkspan::store {

// Why a backup's manifest cannot be used.
enum class ManifestProblem {
    unreadable,     // the system cannot read it
    not_manifest,   // its header is not a manifest's
    newer_version,  // made by a newer version of the program
    truncated,      // shorter (or longer) than its header says
    damaged,        // its list does not match its hash, or does not read as a list
    missing,        // gone from a backup that shows it was made by the program
};

}  // namespace larkspan::store
