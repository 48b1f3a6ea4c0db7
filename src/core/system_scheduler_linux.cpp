#include "core/scheduler.h"
#include "platform/process.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// The system's program of that name, by its full path; empty where there is none.
fs::path find_tool(const char* name) {
    for (const fs::path folder : {"/usr/bin", "/bin"}) {
        std::error_code error;
        if (fs::exists(folder / name, error)) {
            return folder / name;
        }
    }
    return {};
}

// A user manager listens on its private socket in the user's runtime folder.
bool user_manager_running(const store::EnvironmentReader& environment) {
    const auto runtime = environment("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime && runtime->is_absolute() && fs::exists(*runtime / "systemd" / "private", error);
}

}  // namespace

std::unique_ptr<Scheduler> system_scheduler(const store::EnvironmentReader& environment,
                                            const BrowserKind& browser) {
    return systemd_scheduler({store::get_systemd_user_folder(environment), find_tool("systemctl"),
                              platform::executable_path(), location_environment(environment),
                              user_manager_running(environment), find_tool("crontab"), &browser},
                             platform::run_program);
}

}  // namespace larkspan
