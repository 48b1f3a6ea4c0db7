#include "support/test_machine.h"

namespace larkspan::test {

namespace fs = std::filesystem;

FoundBrowser found_at(const BrowserKind& browser, fs::path data_folder) {
    return {&browser, InstallKind::native, {}, std::move(data_folder)};
}

Machine machine_of(const Places& chrome, std::vector<FoundBrowser> others, fs::path settings_file) {
    Machine machine;
    machine.browsers.push_back(found_at(google_chrome(), chrome.data_folder));
    for (FoundBrowser& other : others) {
        machine.browsers.push_back(std::move(other));
    }
    machine.usual_place = [data_folder = chrome.data_folder](const BrowserKind& browser) {
        return found_at(browser, data_folder.parent_path().parent_path() / std::string(browser.id) /
                                     "User Data");
    };
    machine.places = [chrome](const BrowserKind& browser, const fs::path& data_folder) {
        return places_for(chrome, browser, data_folder);
    };
    machine.settings_file = std::move(settings_file);
    return machine;
}

}  // namespace larkspan::test
