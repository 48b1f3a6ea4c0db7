#include <windows.h>

#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/program.h"
#include "support/program_run.h"

namespace larkspan::test {

namespace fs = std::filesystem;

namespace {

constexpr DWORD wait_limit_ms = 120'000;

std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), result.data(),
                        length);
    return result;
}

// This process's environment with the call's changes, as CreateProcessW takes it.
std::wstring environment_block(const ProgramCall& call) {
    std::wstring block;
    wchar_t* strings = GetEnvironmentStringsW();
    for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
        const std::wstring text = entry;
        const std::wstring name = text.substr(0, text.find(L'=', 1));
        bool replaced = false;
        for (const auto& [changed, value] : call.environment) {
            replaced |= CompareStringOrdinal(name.c_str(), -1, wide(changed).c_str(), -1, TRUE) ==
                        CSTR_EQUAL;
        }
        if (!replaced) {
            block += text;
            block += L'\0';
        }
    }
    FreeEnvironmentStringsW(strings);
    for (const auto& [name, value] : call.environment) {
        if (value) {
            block += wide(name) + L"=" + wide(*value);
            block += L'\0';
        }
    }
    block += L'\0';
    return block;
}

}  // namespace

struct RunningProgram::State {
    HANDLE process = nullptr;
    DWORD id = 0;
    std::mutex mutex;
    std::string out_text;
    std::string err_text;
    std::thread out_reader;
    std::thread err_reader;

    void read_into(HANDLE pipe, std::string& text) {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            const std::lock_guard lock(mutex);
            text.append(buffer, got);
        }
        CloseHandle(pipe);
    }
};

RunningProgram::RunningProgram(const ProgramCall& call) : state_(std::make_unique<State>()) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE in_read = nullptr;
    HANDLE in_write = nullptr;
    HANDLE out_read = nullptr;
    HANDLE out_write = nullptr;
    HANDLE err_read = nullptr;
    HANDLE err_write = nullptr;
    if (!CreatePipe(&in_read, &in_write, &inheritable, 0) ||
        !CreatePipe(&out_read, &out_write, &inheritable, 0) ||
        !CreatePipe(&err_read, &err_write, &inheritable, 0)) {
        throw std::runtime_error("cannot make pipes");
    }
    SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
    std::vector<std::wstring> arguments{call.program.wstring()};
    for (const auto& argument : call.arguments) {
        arguments.push_back(wide(argument));
    }
    std::wstring command_line = platform::windows_command_line(arguments);
    std::wstring environment = environment_block(call);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in_read;
    startup.hStdOutput = out_write;
    startup.hStdError = err_write;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(
        call.program.wstring().c_str(), command_line.data(), nullptr, nullptr, TRUE,
        CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_PROCESS_GROUP, environment.data(),
        call.working_folder.empty() ? nullptr : call.working_folder.c_str(), &startup, &process);
    CloseHandle(in_read);
    CloseHandle(out_write);
    CloseHandle(err_write);
    if (!started) {
        CloseHandle(in_write);
        CloseHandle(out_read);
        CloseHandle(err_read);
        throw std::runtime_error("cannot start " + call.program.string());
    }
    CloseHandle(process.hThread);
    state_->process = process.hProcess;
    state_->id = process.dwProcessId;
    DWORD written = 0;
    WriteFile(in_write, call.input.data(), static_cast<DWORD>(call.input.size()), &written,
              nullptr);
    CloseHandle(in_write);
    State* state = state_.get();
    state_->out_reader =
        std::thread([state, out_read] { state->read_into(out_read, state->out_text); });
    state_->err_reader =
        std::thread([state, err_read] { state->read_into(err_read, state->err_text); });
}

RunningProgram::~RunningProgram() {
    if (WaitForSingleObject(state_->process, 0) != WAIT_OBJECT_0) {
        TerminateProcess(state_->process, 137);
        WaitForSingleObject(state_->process, INFINITE);
    }
    for (auto* reader : {&state_->out_reader, &state_->err_reader}) {
        if (reader->joinable()) {
            reader->join();
        }
    }
    CloseHandle(state_->process);
}

bool RunningProgram::wait_for_err(const std::string& text, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        {
            const std::lock_guard lock(state_->mutex);
            if (state_->err_text.find(text) != std::string::npos) {
                return true;
            }
        }
        if (std::chrono::steady_clock::now() > deadline ||
            WaitForSingleObject(state_->process, 10) == WAIT_OBJECT_0) {
            const std::lock_guard lock(state_->mutex);
            return state_->err_text.find(text) != std::string::npos;
        }
    }
}

void RunningProgram::interrupt() {
    GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, state_->id);
}

ProgramEnd RunningProgram::wait() {
    ProgramEnd end;
    if (WaitForSingleObject(state_->process, wait_limit_ms) != WAIT_OBJECT_0) {
        TerminateProcess(state_->process, 137);
        WaitForSingleObject(state_->process, INFINITE);
        end.timed_out = true;
    }
    for (auto* reader : {&state_->out_reader, &state_->err_reader}) {
        if (reader->joinable()) {
            reader->join();
        }
    }
    DWORD code = 0;
    GetExitCodeProcess(state_->process, &code);
    end.exit_code = static_cast<int>(code);
    end.out = state_->out_text;
    end.err = state_->err_text;
    return end;
}

ProgramEnd run_program(const ProgramCall& call) {
    RunningProgram running(call);
    return running.wait();
}

fs::path program_beside_tests(const fs::path& relative) {
    wchar_t self[32768];
    const DWORD length = GetModuleFileNameW(nullptr, self, 32768);
    return (fs::path(std::wstring(self, length)).parent_path() / relative).lexically_normal();
}

}  // namespace larkspan::test
