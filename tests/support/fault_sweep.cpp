#include "support/fault_sweep.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace larkspan::test {

namespace {

std::string message_of(const std::exception_ptr& thrown) {
    try {
        std::rethrow_exception(thrown);
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "something not an exception";
    }
}

}  // namespace

std::string SweepRun::describe() const {
    std::string text = "call " + std::to_string(call.number) + " (" + name_of(call.kind) + " " +
                       call.path.string() + "): " + (crash ? "cut off" : error.message());
    if (thrown) {
        text += "; the operation threw: " + message_of(thrown);
    }
    return text;
}

std::vector<std::error_code> common_errors(Call kind) {
    using std::errc;
    const auto code = [](errc error) { return std::make_error_code(error); };
    std::vector<std::error_code> errors{code(errc::io_error)};
    switch (kind) {
        case Call::create_file:
        case Call::make_folder:
        case Call::link:
        case Call::make_link:
        case Call::lock:
        case Call::write:
        case Call::copy_range:
        case Call::set_size:
        case Call::flush:
        case Call::close:
        case Call::flush_file_system:
            errors.push_back(code(errc::no_space_on_device));
            break;
        default:
            break;
    }
    switch (kind) {
        case Call::open_folder:
        case Call::list:
        case Call::status:
        case Call::open_file:
        case Call::create_file:
        case Call::make_folder:
        case Call::remove:
        case Call::link:
        case Call::read_link:
        case Call::make_link:
        case Call::rename:
        case Call::lock:
        case Call::set_times:
        case Call::set_bits:
            errors.push_back(code(errc::permission_denied));
            break;
        default:
            break;
    }
#ifdef _WIN32
    switch (kind) {
        case Call::open_file:
        case Call::create_file:
        case Call::remove:
        case Call::rename:
        case Call::lock:
            errors.emplace_back(ERROR_SHARING_VIOLATION, std::system_category());
            break;
        default:
            break;
    }
#endif
    return errors;
}

SweepSummary sweep(store::FileSystem& real, const SweepPlan& plan) {
    const auto start = std::chrono::steady_clock::now();
    SweepSummary summary;
    plan.prepare();
    std::vector<CallRecord> calls;
    {
        FaultFileSystem counting(real);
        counting.calls_at_once = 1;
        try {
            plan.operation(counting);
        } catch (...) {
            ADD_FAILURE() << "the operation fails without a fault: " +
                                 message_of(std::current_exception());
            return summary;
        }
        calls = counting.log();
    }
    summary.calls = calls.size();
    const auto run_once = [&](const CallRecord& call, Fault fault) {
        plan.prepare();
        SweepRun run{call, fault.crash ? std::error_code() : fault.error, fault.crash, nullptr};
        {
            FaultFileSystem faulty(real, fault);
            faulty.calls_at_once = 1;
            try {
                plan.operation(faulty);
            } catch (...) {
                run.thrown = std::current_exception();
            }
            if (!faulty.hit() || faulty.hit()->kind != call.kind) {
                ADD_FAILURE() << "call " << call.number << " was not the " << name_of(call.kind)
                              << " it was when counted: the calls vary from run to run";
            }
        }
        if (run.crash && plan.recover) {
            plan.recover(real);
        }
        const auto* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
        const int parts_before = result->total_part_count();
        SCOPED_TRACE(run.describe());
        plan.check(run);
        ++summary.runs;
        for (int i = parts_before; i < result->total_part_count(); ++i) {
            if (result->GetTestPartResult(i).failed()) {
                return false;
            }
        }
        return true;
    };
    for (const CallRecord& call : calls) {
        for (const std::error_code& error : common_errors(call.kind)) {
            if (!run_once(call, {.nth = call.number, .error = error})) {
                return summary;
            }
        }
        if (!run_once(call, {.nth = call.number, .crash = true})) {
            return summary;
        }
    }
    summary.took = std::chrono::steady_clock::now() - start;
    return summary;
}

}  // namespace larkspan::test
