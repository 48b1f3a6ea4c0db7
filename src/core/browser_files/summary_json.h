#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/browser_files/backup_summary.h"

// A backup's summary as JSON, the form kept beside its manifest and printed for scripts:
//   {"profiles": [{"folder", "name", "account", "bookmarks", "extensions", "clean_exit"}],
//    "clean_exit", "browser_version", "key_fingerprint"}
// with null for each fact the files could not tell.
namespace larkspan::browser_files {

nlohmann::json summary_json(const BackupSummary& summary);

// The summary `text` holds. Nothing when it is not such JSON at all (a broken or empty
// file); a fact of the wrong type reads as nothing, a profile without a folder's name is
// left out, and keys it does not know are passed over. Never throws.
std::optional<BackupSummary> read_summary(std::string_view text);

}  // namespace larkspan::browser_files
