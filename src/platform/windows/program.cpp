/*
 * Starts other programs, either waiting for the end or letting go at once. run_program gathers
 * output and errors through one pipe, then the exit code; start_detached keeps no tie to the
 * child. Both put the program's path before the arguments in the command line and throw
 * std::system_error when the start fails.
 */
#include <windows.h>

#include <algorithm>
#include <array>
#include <system_error>

#include "platform/program.h"
#include "platform/windows/handle.h"

namespace larkspan::platform {

namespace {

[[noreturn]] void fail(DWORD error, const std::filesystem::path& program) {
    throw std::system_error(static_cast<int>(error), std::system_category(),
                            "cannot run " + program.string());
}

std::wstring wide(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

}  // namespace

ProgramEnd run_program(const std::filesystem::path& program,
                       const std::vector<std::string>& arguments) {
    std::vector<std::wstring> words{program.wstring()};
    for (const auto& argument : arguments) {
        words.push_back(wide(argument));
    }
    std::wstring command_line = windows_command_line(words);

    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE raw_read = nullptr;
    HANDLE raw_write = nullptr;
    if (!CreatePipe(&raw_read, &raw_write, &inheritable, 0)) {
        fail(GetLastError(), program);
    }
    const Handle read_end(raw_read);
    // Only the child's end is inherited.
    SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0);
    // A child that reads its input meets the end at once instead of waiting for someone to type.
    const Handle null_input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        &inheritable, OPEN_EXISTING, 0, nullptr));

    PROCESS_INFORMATION process{};
    BOOL started = FALSE;
    DWORD start_error = 0;
    {
        // Closed at the end of this block, so the read below ends when the program does.
        const Handle write_end(raw_write);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = null_input.valid() ? null_input.get() : nullptr;
        startup.hStdOutput = write_end.get();
        startup.hStdError = write_end.get();
        // The command line is passed as a writable buffer because CreateProcessW may change it in
        // place. Handles must be inherited here, or the child could not use the three set above.
        started = CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                 CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
        // Saved before the block ends, since closing write_end may replace the last error.
        start_error = GetLastError();
    }
    if (!started) {
        fail(start_error, program);
    }
    const Handle process_handle(process.hProcess);
    const Handle thread_handle(process.hThread);

    ProgramEnd end;
    std::array<char, 4096> buffer{};
    DWORD n = 0;
    // ReadFile fails once the last write end is closed, which ends the loop. Output past the limit
    // is still read but dropped, as a full pipe would block the child: with 100 bytes of room and
    // 4096 read, 100 are kept.
    while (
        ReadFile(read_end.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr) &&
        n > 0) {
        const std::size_t room =
            program_output_limit - std::min(program_output_limit, end.output.size());
        end.output.append(buffer.data(), std::min<std::size_t>(room, n));
    }
    // The pipe can close before the process ends, and until then the exit code would read as
    // STILL_ACTIVE (259).
    WaitForSingleObject(process_handle.get(), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process_handle.get(), &code);
    // Codes above the int range turn negative: 0xC0000005 becomes -1073741819.
    end.exit_code = static_cast<int>(code);
    return end;
}

void start_detached(const Launch& launch) {
    std::vector<std::wstring> words{launch.program.wstring()};
    for (const auto& argument : launch.arguments) {
        words.push_back(wide(argument));
    }
    std::wstring command_line = windows_command_line(words);
    // With null the child starts in this process's current folder.
    const wchar_t* folder = launch.working_folder.empty() ? nullptr : launch.working_folder.c_str();
    // No handle of this program's is passed on, and no console: the program's output goes
    // nowhere of ours. Out of this program's job, where it allows that, so that a job that
    // ends its processes with it (a terminal's, say) leaves the browser running.
    const DWORD detached = DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP;
    // A job that forbids breaking away refuses the first try with ERROR_ACCESS_DENIED, and only
    // then is the second made without that flag. The second try either returns or throws.
    for (const DWORD flags : {detached | CREATE_BREAKAWAY_FROM_JOB, detached}) {
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        if (CreateProcessW(launch.program.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                           flags, nullptr, folder, &startup, &process)) {
            // Closing these handles does not end the child; it only gives up our hold on it.
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
            return;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_ACCESS_DENIED || (flags & CREATE_BREAKAWAY_FROM_JOB) == 0) {
            fail(error, launch.program);
        }
    }
}

std::filesystem::path system_folder() {
    wchar_t buffer[MAX_PATH];
    const UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
    // Zero means failure, and a length of MAX_PATH or more is the size a larger buffer would need;
    // both give an empty path.
    return length > 0 && length < MAX_PATH ? std::filesystem::path(std::wstring(buffer, length))
                                           : std::filesystem::path{};
}

}  // namespace larkspan::platform
