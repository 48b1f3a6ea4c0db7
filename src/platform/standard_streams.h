#pragma once

namespace larkspan::platform {

// Readies the standard streams of a program run from a command line, before it opens
// anything:
//  - a stream that was closed before the start is opened on the null device, so that no
//    file the program opens later (a lock, the stop signal's pipe) takes its number and
//    with it the program's messages;
//  - a reader that goes away early (a pipe into `head`) makes later writes fail, which
//    the program reports, instead of ending it at once, in the middle of a job.
void ready_standard_streams() noexcept;

}  // namespace larkspan::platform
