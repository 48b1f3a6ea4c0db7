#pragma once

#include <vector>

#include "core/browser_kinds.h"
#include "platform/browser_processes.h"
#include "platform/program.h"
#include "store/settings/locations.h"

// A browser found here, as the platform layer ends and starts it: which running programs
// are its, and what starts it again as it ran. Pure: nothing here reads the disk or the
// environment but through what the caller passes in.
namespace larkspan {

// The processes of `found`: those whose program is one of its images and that
// process_owner gives to the same browser and install (on Windows, any install: there is
// one). For a data folder that was given (a portable browser), those of its image names
// that run from no install of the table. Never one of never_ended_programs.
platform::BrowserIdentity identity_of(const FoundBrowser& found, SystemRules rules);

// What starts the browser again after `ended`, each with its last session
// (restore_last_session_switch, added once): each main process as it ran (its program, its
// switches, working folder and environment; the pages it was given to open come back with
// the session, as when the browser restarts itself), but one of a Flatpak or a snap by its
// launcher (launch_command), which starts it in its sandbox again; where the browser ran
// but no main process could be read, its launch_command (not for a data folder that was
// given: that would start another profile). Each command once; nothing when nothing ran.
std::vector<platform::Launch> reopen_launches(const platform::BrowserEnd& ended,
                                              const FoundBrowser& found, SystemRules rules,
                                              const store::EnvironmentReader& environment,
                                              const PathTest& is_file);

}  // namespace larkspan
