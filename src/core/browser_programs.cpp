/*
 * Turns what is known about a found browser into the two answers the platform layer needs: which
 * running processes belong to it, and which commands bring it back once it has been ended.
 * identity_of hands out program names plus an ownership test that can be called later, and
 * reopen_launches takes the record of what was ended. Both rest on process_owner to tell which
 * browser and install an image belongs to. Nothing here keeps state; each result is built from the
 * arguments alone.
 */
#include "core/browser_programs.h"

#include <algorithm>

#include "store/text/path_text.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

void add_once(std::vector<std::string>& names, std::string_view name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        names.emplace_back(name);
    }
}

// The image's file name, whichever system's separators it has.
std::string file_name(const fs::path& image) {
    // The text is searched for both separators because fs::path splits only by the rules of the
    // system it was built for, while the rules here may be another system's. A path without a
    // separator comes back whole, and one that ends in a separator gives an empty name.
    const std::string text = store::utf8(image);
    const auto last = text.find_last_of("/\\");
    return last == std::string::npos ? text : text.substr(last + 1);
}

// Matches the bare file name, not the path, and folds only the letters A to Z, so the result does
// not depend on the locale. The case is ignored under every SystemRules value.
bool never_ended(const fs::path& image, SystemRules rules) {
    const std::string name = file_name(image);
    const auto programs = never_ended_programs(rules);
    return std::any_of(programs.begin(), programs.end(), [&name](std::string_view program) {
        return name.size() == program.size() &&
               std::equal(name.begin(), name.end(), program.begin(), [](char a, char b) {
                   const auto lower = [](char c) {
                       return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
                   };
                   return lower(a) == lower(b);
               });
    });
}

// `launch` with its switches only, as the browser restarts itself: the pages and files it
// was given to open (every argument that is no switch, and all after "--") come back with
// its last session, which it is asked for, once.
platform::Launch with_last_session(platform::Launch launch) {
    std::vector<std::string> switches;
    for (std::string& argument : launch.arguments) {
        // Whatever follows "--" is an operand even if it starts with a dash, so reading stops
        // here. For example "--a", "page", "--", "--b" leaves just "--a", before the session
        // switch is put in front.
        if (argument == "--") {
            break;
        }
        if (argument.starts_with("-")) {
            switches.push_back(std::move(argument));
        }
    }
    // Searched among the kept switches, not the original arguments: one that stood after "--" was
    // dropped above and has to be added again.
    if (std::find(switches.begin(), switches.end(), restore_last_session_switch) ==
        switches.end()) {
        switches.insert(switches.begin(), std::string(restore_last_session_switch));
    }
    launch.arguments = std::move(switches);
    return launch;
}

std::optional<platform::Launch> launcher_of(const FoundBrowser& found, SystemRules rules,
                                            const store::EnvironmentReader& environment,
                                            const PathTest& is_file) {
    const auto command = launch_command(found, rules, environment, is_file);
    if (!command) {
        return std::nullopt;
    }
    platform::Launch launch;
    launch.program = command->program;
    launch.arguments = command->arguments;
    // Under the other rules the working folder keeps the default of platform::Launch.
    if (rules == SystemRules::windows) {
        launch.working_folder = command->program.parent_path();
    }
    return launch;
}

}  // namespace

platform::BrowserIdentity identity_of(const FoundBrowser& found, SystemRules rules) {
    platform::BrowserIdentity identity;
    const BrowserKind& browser = *found.browser;
    if (rules == SystemRules::windows) {
        add_once(identity.program_names, browser.windows.program);
    } else {
        for (const LinuxInstall& install : browser.linux_installs) {
            add_once(identity.program_names, install.program);
        }
    }
    // Captures copies, since the test is called after this function has returned and its arguments
    // may be gone.
    identity.owns = [found, rules](const platform::ProcessImage& process) {
        // Comes before the question of ownership, so a program on that list is refused even where
        // its path lies in this browser's install.
        if (never_ended(process.image, rules)) {
            return false;
        }
        const auto owner = process_owner(rules, process.image, process.flatpak_app);
        // For a given folder the test is turned round: an image that process_owner assigns to a
        // known install belongs to that install, not to the portable browser.
        if (found.given_folder) {
            return !owner.has_value();
        }
        return owner && owner->browser == found.browser &&
               (rules == SystemRules::windows ||
                (owner->install == found.install && owner->package == found.package));
    };
    return identity;
}

std::vector<platform::Launch> reopen_launches(const platform::BrowserEnd& ended,
                                              const FoundBrowser& found, SystemRules rules,
                                              const store::EnvironmentReader& environment,
                                              const PathTest& is_file) {
    std::vector<platform::Launch> launches;
    // Skips an empty launch and one equal to a launch already listed, so two main processes with
    // the same command lead to one start. The order of first appearance is kept.
    const auto add = [&launches](std::optional<platform::Launch> launch) {
        if (launch && std::find(launches.begin(), launches.end(), *launch) == launches.end()) {
            launches.push_back(std::move(*launch));
        }
    };
    if (!ended.ran) {
        return launches;
    }
    for (const platform::MainProcess& main : ended.main_processes) {
        const auto owner = process_owner(rules, main.image.image, main.image.flatpak_app);
        // An image without an owner goes to the other branch, as a native one does, and is started
        // again from its own recorded launch.
        if (owner && owner->install != InstallKind::native) {
            // Its program lies inside a sandbox: its launcher starts it there again.
            const FoundBrowser sandboxed{owner->browser, owner->install, owner->package,
                                         found.data_folder};
            add(launcher_of(sandboxed, rules, environment, is_file));
        } else {
            add(with_last_session(main.launch));
        }
    }
    // Only a fallback: with one main process read, the general launcher is not added, as it could
    // start the browser a second time.
    if (ended.main_processes.empty() && !found.given_folder) {
        add(launcher_of(found, rules, environment, is_file));
    }
    return launches;
}

}  // namespace larkspan
