/*
 * Reads a sample file from the folder that LARKSPAN_BROWSER_SAMPLES names at build time.
 */
#include "support/browser_samples.h"

#include <filesystem>
#include <stdexcept>

#include "support/program_run.h"
#include "support/temp_dir.h"

#ifndef LARKSPAN_BROWSER_SAMPLES
#error "LARKSPAN_BROWSER_SAMPLES: the samples' folder, relative to the test program's"
#endif

namespace larkspan::test {

std::string chromium_sample(std::string_view name) {
    const std::filesystem::path file =
        program_beside_tests(LARKSPAN_BROWSER_SAMPLES) / std::string(name);
    // Checked before reading, so that a misspelt name fails with the path that was tried.
    if (!std::filesystem::is_regular_file(file)) {
        throw std::runtime_error("no sample " + file.string());
    }
    return read_file(file);
}

}  // namespace larkspan::test
