/*
 * Sorts error codes into the questions callers ask; one code may get a yes from several of them. A
 * question compares portable codes, looks the raw value up in the system's own table, or does
 * both. A code that neither knows gets a no.
 */
#include "store/fs/error_kinds.h"

#include <initializer_list>

#include "store/fs/native/system_rules.h"

namespace larkspan::store {

namespace {

// Comparing with std::errc goes through the error's category, so a system code that maps to a
// portable condition matches too.
bool is_one_of(const std::error_code& error, std::initializer_list<std::errc> codes) {
    for (const std::errc code : codes) {
        if (error == code) {
            return true;
        }
    }
    return false;
}

bool has_kind(const std::error_code& error, native::ErrorKind kind) {
    const native::SystemCodes& system = native::system_codes();
    // A number has meaning only within its category: the same value from another one must not
    // match this table.
    if (error.category() != system.category) {
        return false;
    }
    for (const native::SystemCode& code : system.codes) {
        if (code.value == error.value()) {
            // Kinds are bits, so one code can carry several. The first entry with the value
            // decides; kinds in a later duplicate would be ignored.
            return (code.kinds & kind) != 0;
        }
    }
    return false;
}

}  // namespace

bool repeats_for_every_file(const std::error_code& error) {
    using std::errc;
    return is_one_of(error,
                     {errc::no_space_on_device, errc::read_only_file_system,
                      errc::no_such_file_or_directory, errc::not_a_directory, errc::no_such_device,
                      errc::no_such_device_or_address, errc::io_error}) ||
           has_kind(error, native::repeats);
}

// An io_error is not among these portable codes, unlike above: reading the source can fail with
// one too.
bool only_a_destination_reports(const std::error_code& error) {
    using std::errc;
    return is_one_of(error, {errc::no_space_on_device, errc::read_only_file_system,
                             errc::file_too_large, errc::no_such_file_or_directory}) ||
           has_kind(error, native::destination_only);
}

bool says_gone(const std::error_code& error) {
    using std::errc;
    return is_one_of(error,
                     {errc::no_such_file_or_directory, errc::not_a_directory,
                      errc::too_many_symbolic_link_levels, errc::no_such_device_or_address}) ||
           has_kind(error, native::gone);
}

bool says_unsupported(const std::error_code& error) {
    using std::errc;
    return is_one_of(error, {errc::function_not_supported, errc::operation_not_supported,
                             errc::not_supported}) ||
           has_kind(error, native::unsupported);
}

bool says_held(const std::error_code& error) {
    return has_kind(error, native::held);
}

bool says_denied(const std::error_code& error) {
    using std::errc;
    return is_one_of(error, {errc::permission_denied, errc::operation_not_permitted}) ||
           has_kind(error, native::denied);
}

// Accepts whatever says_denied accepts, so a caller that treats the two differently has to ask
// says_denied first.
bool says_not_writable(const std::error_code& error) {
    return says_denied(error) || error == std::errc::read_only_file_system ||
           has_kind(error, native::write_protected);
}

}  // namespace larkspan::store
