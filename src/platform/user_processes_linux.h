#pragma once

// Linux only: the running processes of this user, found through /proc.
#include <sys/types.h>

#include <string>
#include <vector>

namespace larkspan::platform {

// The ids of the processes of this user (real user id) whose name (/proc/PID/comm, the
// first 15 bytes of the program's file name) is `name`, leaving out those that have
// exited but are not yet reaped: they hold no files. Empty when /proc cannot be read.
std::vector<pid_t> user_processes_named(const std::string& name);

}  // namespace larkspan::platform
