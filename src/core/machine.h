#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/browser_kinds.h"
#include "core/places.h"
#include "core/scheduler.h"
#include "store/settings/locations.h"

// What the front ends start from: the browsers whose data folders are on this machine, the
// program's places for each, and the small file of the window's choices. A value, so tests
// can make one of their own.
namespace larkspan {

struct Machine {
    // The browsers found here, in the table's order (browser_kinds()).
    std::vector<FoundBrowser> browsers;
    // Where `browser` keeps its data folder here when it is not among those found: its first
    // place.
    std::function<FoundBrowser(const BrowserKind& browser)> usual_place;
    // The program's places for `browser` with its data folder at `data_folder`.
    std::function<Places(const BrowserKind& browser, const std::filesystem::path& data_folder)>
        places;
    // The system's scheduler of `browser`'s automatic backups, for the window
    // (system_scheduler); empty: they cannot be turned on or off here.
    std::function<std::unique_ptr<Scheduler>(const BrowserKind& browser)> scheduler;
    // The window's choices (core/settings.h); empty: none are kept.
    std::filesystem::path settings_file;

    // This machine, from the real environment and disk.
    static Machine of_this_program();
    // A machine holding only the browser of `places`, with its data folder and the
    // program's files there (a preview of the window, a benchmark): another browser has no
    // place on it, and no settings are kept.
    static Machine of_places(const Places& places);
};

// The places a browser's data folder may be in here, in the order looked in: data_places by
// this system's rules, except on Linux where LOCALAPPDATA is set (not empty), when, as on
// Windows, it is the one place: LOCALAPPDATA and the browser's Windows data folder (the
// program has always read it there first; tests and benchmarks put a profile there).
std::vector<DataPlace> data_places_here(const BrowserKind& browser,
                                        const store::EnvironmentReader& environment);

// The browsers found by data_places_here: each with the first of its places that
// `is_folder` says is there.
std::vector<FoundBrowser> browsers_here(const store::EnvironmentReader& environment,
                                        const PathTest& is_folder);

// Why no browser could be chosen.
struct NoBrowserChosen {
    enum class Why {
        unknown,  // `asked` is no browser's id
        several,  // several were found and none was asked for or chosen in the window
    };
    Why why = Why::unknown;
    std::string asked;
    std::vector<const BrowserKind*> choices;  // the ids to choose from
};

// The browser a command or the window works on: the one `asked` names (found or not: a
// browser not found here is at its usual place, so its backups can still be listed and
// restored), else the one `remembered` names where it is found, else Google Chrome where
// found, else the only one found, else Google Chrome at its usual place.
std::variant<FoundBrowser, NoBrowserChosen> choose_browser(
    const Machine& machine, const std::optional<std::string>& asked,
    const std::optional<std::string>& remembered);

}  // namespace larkspan
