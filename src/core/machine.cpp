#include "core/machine.h"

#include <system_error>

#include "platform/process.h"
#include "store/settings/locations.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// An empty variable counts as unset.
std::optional<fs::path> non_empty(const store::EnvironmentReader& environment, const char* name) {
    std::optional<fs::path> value = environment(name);
    if (value && value->empty()) {
        return std::nullopt;
    }
    return value;
}

// `base` and a Windows folder below it ("Google\\Chrome\\User Data") joined name by name.
fs::path below(fs::path base, std::string_view windows_folder) {
    std::size_t start = 0;
    while (start <= windows_folder.size()) {
        const std::size_t end = std::min(windows_folder.find('\\', start), windows_folder.size());
        base /= fs::path(std::string(windows_folder.substr(start, end - start)));
        start = end + 1;
    }
    return base;
}

FoundBrowser at(const BrowserKind& browser, const DataPlace& place) {
    return {&browser, place.install, place.package, place.folder};
}

}  // namespace

std::vector<DataPlace> data_places_here(const BrowserKind& browser,
                                        const store::EnvironmentReader& environment) {
    if constexpr (this_system_rules == SystemRules::linux) {
        if (const auto local_app_data = non_empty(environment, "LOCALAPPDATA")) {
            return {{InstallKind::native, {}, below(*local_app_data, browser.windows.data_folder)}};
        }
    }
    return data_places(browser, this_system_rules, environment);
}

std::vector<FoundBrowser> browsers_here(const store::EnvironmentReader& environment,
                                        const PathTest& is_folder) {
    std::vector<FoundBrowser> found;
    for (const BrowserKind& browser : browser_kinds()) {
        for (const DataPlace& place : data_places_here(browser, environment)) {
            if (is_folder(place.folder)) {
                found.push_back(at(browser, place));
                break;
            }
        }
    }
    return found;
}

Machine Machine::of_this_program() {
    const store::EnvironmentReader environment = platform::environment_path;
    Machine machine;
    machine.browsers = browsers_here(environment, [](const fs::path& folder) {
        std::error_code error;
        return fs::is_directory(folder, error);
    });
    machine.usual_place = [environment](const BrowserKind& browser) {
        const auto places = data_places_here(browser, environment);
        return places.empty() ? FoundBrowser{&browser, InstallKind::native, {}, {}}
                              : at(browser, places.front());
    };
    machine.places = [](const BrowserKind& browser, const fs::path& data_folder) {
        return Places::of_this_program(browser, data_folder);
    };
    machine.scheduler = [environment](const BrowserKind& browser) {
        return system_scheduler(environment, browser);
    };
    machine.settings_file = store::get_settings_file(environment);
    return machine;
}

Machine Machine::of_places(const Places& places) {
    Machine machine;
    const BrowserKind& own = *places.browser;
    machine.browsers.push_back({&own, InstallKind::native, {}, places.data_folder});
    machine.usual_place = [&own, data_folder = places.data_folder](const BrowserKind& browser) {
        return FoundBrowser{
            &browser, InstallKind::native, {}, &browser == &own ? data_folder : fs::path()};
    };
    machine.places = [places](const BrowserKind& browser, const fs::path& data_folder) {
        if (&browser == places.browser) {
            Places same = places;
            same.data_folder = data_folder;
            return same;
        }
        return places_for(places, browser, data_folder);
    };
    return machine;
}

std::variant<FoundBrowser, NoBrowserChosen> choose_browser(
    const Machine& machine, const std::optional<std::string>& asked,
    const std::optional<std::string>& remembered) {
    const auto found_one = [&machine](const BrowserKind& browser) -> const FoundBrowser* {
        for (const FoundBrowser& found : machine.browsers) {
            if (found.browser == &browser) {
                return &found;
            }
        }
        return nullptr;
    };
    if (asked) {
        const BrowserKind* browser = find_browser(*asked);
        if (browser == nullptr) {
            NoBrowserChosen none{NoBrowserChosen::Why::unknown, *asked, {}};
            for (const BrowserKind& known : browser_kinds()) {
                none.choices.push_back(&known);
            }
            return none;
        }
        const FoundBrowser* found = found_one(*browser);
        return found != nullptr ? *found : machine.usual_place(*browser);
    }
    if (remembered) {
        if (const BrowserKind* browser = find_browser(*remembered)) {
            if (const FoundBrowser* found = found_one(*browser)) {
                return *found;
            }
        }
    }
    if (const FoundBrowser* chrome = found_one(google_chrome())) {
        return *chrome;
    }
    if (machine.browsers.size() == 1) {
        return machine.browsers.front();
    }
    if (machine.browsers.empty()) {
        return machine.usual_place(google_chrome());
    }
    NoBrowserChosen several{NoBrowserChosen::Why::several, {}, {}};
    for (const FoundBrowser& found : machine.browsers) {
        several.choices.push_back(found.browser);
    }
    return several;
}

}  // namespace larkspan
