#include <system_error>

#include "core/scheduler.h"
#include "platform/process.h"
#include "platform/program.h"
#include "platform/windows/process_owner.h"
#include "store/text/path_text.h"

namespace larkspan {

namespace fs = std::filesystem;

std::unique_ptr<Scheduler> system_scheduler(const store::EnvironmentReader& /*environment*/,
                                            const BrowserKind& browser) {
    try {
        const fs::path system = platform::system_folder();
        if (system.empty()) {
            throw ScheduleError("cannot find the system folder, where schtasks.exe is");
        }
        return task_scheduler(
            {system / "schtasks.exe", fs::temp_directory_path(), platform::executable_path(),
             task_name(store::utf8(fs::path(platform::current_user_name())), browser),
             store::utf8(fs::path(platform::current_user_sid()))},
            platform::run_program);
    } catch (const std::system_error& error) {  // a filesystem_error too
        throw ScheduleError(error.what());
    }
}

}  // namespace larkspan
