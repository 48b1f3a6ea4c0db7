#pragma once

#include <ctime>
#include <filesystem>
#include <optional>

#include "support/temp_dir.h"

namespace larkspan::test {

// Sets the time zone of this process (the TZ variable, in the POSIX form, such as
// "UTC0" or "CET-1CEST,M3.5.0,M10.5.0/3") for as long as it lives, then puts the old
// one back. The C runtime of Windows reads only the zone's name and offset from it.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) : old_(read()) {
        const std::filesystem::path value(zone);
        set_environment("TZ", &value);
        apply();
    }
    ~ScopedTimeZone() {
        set_environment("TZ", old_ ? &*old_ : nullptr);
        apply();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    static std::optional<std::filesystem::path> read() {
        const char* value = std::getenv("TZ");
        return value ? std::optional<std::filesystem::path>(value) : std::nullopt;
    }
    static void apply() {
#ifdef _WIN32
        _tzset();
#else
        tzset();
#endif
    }

    std::optional<std::filesystem::path> old_;
};

}  // namespace larkspan::test
