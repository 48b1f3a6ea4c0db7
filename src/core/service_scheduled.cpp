/*
 * Runs one scheduled backup and, where the open browser holds it back, asks the user through a
 * notification whether to back up now. The first run_backup call gets a callback that decides
 * whether to ask; the reply comes back in `done.asked`, and only the back-up-now action leads to a
 * second run_backup call. The callback, the failure notice and both runs share one NoticeRecord,
 * loaded at the start and saved after changes, so that a later run knows what was asked, put off
 * or told.
 */
#include "core/automatic_texts.h"
#include "core/backup_age.h"
#include "core/backup_service.h"
#include "core/due_notice.h"
#include "core/texts.h"
#include "store/fault/stopped.h"

namespace larkspan {

namespace {

using std::chrono::seconds;

sys_seconds now_seconds() {
    return std::chrono::time_point_cast<seconds>(Clock::now());
}

}  // namespace

ScheduledRun BackupService::run_scheduled(const BackupRequest& request, const Job& job,
                                          platform::Notifier& notifier,
                                          const BackupEvents& events) const {
    NoticeRecord record = load_notice_record(*fs_, places_.notice_record);
    const NoticeRecord before = record;
    const auto keep_record = [&] {
        if (record == before || places_.notice_record.empty()) {
            return;
        }
        try {
            save_notice_record(*fs_, places_.notice_record, record);
        } catch (...) {
            // Then the next run asks, or tells, again: better twice than never.
        }
    };
    ScheduledRun done;
    BackupEvents asking = events;
    // An empty string means that nobody was asked; otherwise the text is a note of the reply. The
    // callback writes `done` and `record` by reference, so it must not outlive this call.
    asking.browser_open = [&]() -> std::string {
        const std::optional<ScheduleRecord> schedule = this->schedule();
        if (!schedule || request.at_log_out) {
            return {};  // a run by hand, or one left over once they were turned off
        }
        const std::optional<store::Backup> newest = newest_made();
        DueQuestion question;
        question.browser_open = true;
        if (newest && newest->made_at) {
            question.newest = std::chrono::time_point_cast<seconds>(*newest->made_at);
        }
        question.since = std::chrono::time_point_cast<seconds>(schedule->since);
        question.interval = schedule->settings.interval;
        question.now = now_seconds();
        question.record = record;
        if (!backup_asked_for(question)) {
            return {};
        }
        // A newest backup made at 10:00 with the question at 12:00 gives an age of two hours;
        // without a known time there is no age to tell.
        const std::optional<seconds> age =
            question.newest ? std::optional<seconds>(question.now - *question.newest)
                            : std::nullopt;
        done.asked = notifier.show(text::due_notification(*places_.browser, age), job.stop.token());
        // Taken after show() has returned with the reply, so it can be well after question.now.
        // Shown at 14:00 and put off at 14:20, the record gets `asked` 14:00 and `later` 14:20.
        const sys_seconds answered = now_seconds();
        if (done.asked->kind == platform::NotificationReply::Kind::unavailable) {
            // `asked` stays as it was: a notification that could not be shown does not count as a
            // question.
            record.unshown = answered;
            record.unshown_why = done.asked->why;
        } else {
            record.asked = question.now;
            record.unshown.reset();
            record.unshown_why.clear();
            if (done.asked->kind == platform::NotificationReply::Kind::chosen &&
                done.asked->action == text::later_action) {
                record.later = answered;
            }
        }
        keep_record();
        return text::asked_note(*done.asked);
    };
    const auto told_failure = [&](const std::exception_ptr& failure) {
        std::string reason;
        try {
            // Rethrown to sort the failure by type, and so that it is the current exception when
            // its description is made.
            std::rethrow_exception(failure);
        } catch (const store::Stopped&) {
            return;  // asked for: no failure
        } catch (...) {
            reason = text::describe_current_failure(places_.browser);
        }
        // True means that this reason is still to be told; it is recorded only after the
        // notification was shown.
        if (failure_told(reason, record)) {
            notifier.show(text::failure_notification(*places_.browser, reason), job.stop.token());
            record.failure = reason;
            keep_record();
        }
    };
    try {
        done.run = run_backup(request, job, asking);
    } catch (...) {
        told_failure(std::current_exception());
        throw;
    }
    // A failed prune does not throw: the run returns its result with the exception inside, and it
    // is told like any other failure.
    if (done.run.prune_failure) {
        // A run held back by the open browser proves neither success nor failure, so the failure
        // told last stays on record.
        told_failure(done.run.prune_failure);
    } else if (done.run.outcome != BackupRun::Outcome::browser_open) {
        record.failure.clear();  // it works again
        keep_record();
    }
    if (!done.asked || done.asked->kind != platform::NotificationReply::Kind::chosen ||
        done.asked->action != text::back_up_now_action) {
        return done;
    }
    // Nothing is ever closed without that click.
    BackupRequest now = request;
    // Both conditions go, or the second run could be held back by the same open browser or by the
    // age of the newest backup.
    now.if_browser_closed = false;
    now.if_older_than.reset();
    const Job asked_job{job.progress, job.stop, job.browser, true};
    try {
        // Gets the plain `events`, not `asking`, so this run cannot ask a second time.
        done.asked_backup = run_backup(now, asked_job, events);
    } catch (...) {
        told_failure(std::current_exception());
        throw;
    }
    if (done.asked_backup->prune_failure) {
        told_failure(done.asked_backup->prune_failure);
    } else {
        record.failure.clear();
        keep_record();
    }
    return done;
}

}  // namespace larkspan
