#pragma once

#include <filesystem>
#include <string>

#include "cli/command_texts.h"
#include "cli/commands.h"
#include "cli/option_values.h"
#include "cli/progress_display.h"
#include "core/backup_service.h"
#include "core/texts.h"
#include "store/backup/catalogue.h"

// What the commands share.
namespace larkspan::cli {

// The job context of a command whose progress goes to `progress`.
Job job_of(CommandContext& context, ProgressSink& progress);

// The exit code of the failure in flight, said on the error stream as `texts` words it.
int report_failure(CommandContext& context, const text::JobTexts& texts, bool quiet,
                   ProgressDisplay* display);

// The backup the command line names: by its name, or the newest (--latest).
store::Backup chosen_backup(const BackupService& service, const Invocation& invocation);

// The exit code of a command whose question was answered no: a wrong command line, or
// stopped where Ctrl-C was the answer.
int refused_exit_code(const CommandContext& context);

// Whether a person can answer a question: one who types into a terminal and sees it.
bool can_ask(const CommandContext& context);

// Asks `question` when a person can answer; true for yes. Without one, and without
// --yes, the answer is no, and `refused` says how to go on.
bool confirmed(CommandContext& context, const Invocation& invocation, const std::string& question,
               const std::string& refused);

// Asks `question` of the person at the terminal, whatever --yes says; true for yes. No
// one to ask is a no, unsaid. A stop asked for while it waits (Ctrl-C) ends the wait: a no.
bool asked(CommandContext& context, const std::string& question, const std::string& refused);

}  // namespace larkspan::cli
