#include "core/dialogs.h"
#include "core/window_presenter.h"

namespace larkspan {

void WindowPresenter::restore_selected() {
    if (busy_) {
        return;
    }
    const auto backup = find_backup([this] { return get_selected_backup(); }, text::no_selection);
    std::optional<ProfileChoice> profile;
    if (backup && choose_what_to_restore(*backup, profile)) {
        start_restore(*backup, profile);
    }
}

bool WindowPresenter::choose_what_to_restore(const store::Backup& backup,
                                             std::optional<ProfileChoice>& chosen) {
    const BackupContents contents = service_.contents(backup);
    const auto& profiles = contents.summary.profiles;
    if (profiles.empty()) {
        // Nothing to choose from: the whole data folder, asked as Restore Latest asks.
        return dialogs_.ask_yes_no(
            text::restore_selected_title,
            text::restore_question(backup, service_.data_folder(), service_.browser(),
                                   contents.key_matches));
    }
    std::vector<std::string> choices{text::whole_data_folder_choice};
    for (const auto& profile : profiles) {
        choices.push_back(text::profile_choice(profile));
    }
    const auto answer =
        dialogs_.choose(text::restore_choice_title,
                        text::restore_choice_question(backup, service_.data_folder(),
                                                      service_.browser(), contents.key_matches),
                        choices);
    if (!answer || *answer >= choices.size()) {
        return false;
    }
    if (*answer > 0) {
        const auto& profile = profiles[*answer - 1];
        chosen = ProfileChoice{profile.folder, text::profile_label(profile)};
    }
    return true;
}

void WindowPresenter::restore_latest() {
    if (busy_) {
        return;
    }
    const auto backup = find_backup([this] { return get_latest_backup(); }, text::no_backups);
    // The newest need not be what the user means (a folder put there by hand, a name
    // stamped ahead of today): the data folder is replaced only once they have seen which
    // backup it is.
    if (backup && dialogs_.ask_yes_no(
                      text::restore_latest_title,
                      text::restore_question(*backup, service_.data_folder(), service_.browser(),
                                             service_.key_matches(*backup)))) {
        start_restore(*backup);
    }
}

void WindowPresenter::start_restore(const store::Backup& backup,
                                    const std::optional<ProfileChoice>& profile) {
    start_job(JobKind::restore, [this, service = service_, backup, profile](const Job& job) {
        run_restore(service, backup, profile, job);
    });
}

void WindowPresenter::run_restore(const BackupService& service, const store::Backup& backup,
                                  const std::optional<ProfileChoice>& profile, const Job& job) {
    run_job(text::restore_job, [&] {
        set_busy(true);
        set_progress(0);
        if (set_aside_removal_.joinable()) {
            // The last restore's old data folder is still on its way out. A stop of this job
            // ends that wait too: what is left of the folder, the next start removes.
            const std::stop_callback stop_removing(
                job.stop.token(), [removal = set_aside_removal_.get_stop_source()]() mutable {
                    removal.request_stop();
                });
            set_aside_removal_.join();
        }
        const AskUnchecked ask = [&](const UncheckedRestore& question) {
            return ask_from_job(job, text::damaged_manifest_title,
                                text::restore_unchecked_question(question.backup, question.problem,
                                                                 question.code, service.browser()));
        };
        RestoreResult result = profile ? service.restore_profile(backup, profile->folder, job, ask)
                                       : service.restore(backup, job, ask);
        if (result.declined) {
            set_status(text::restore_not_started);
            return;
        }
        set_status(profile ? text::profile_restore_complete_status(profile->label, result.links,
                                                                   result.caches_left_out)
                           : text::restore_complete_status(result.links, result.caches_left_out));
        post([this] { selection_changed(); });  // the key it is compared with may be another
        if (!result.links.empty()) {
            post([this, warning = text::links_restored_warning(result.links)] {
                dialogs_.show_warning(text::restore_complete_title, warning);
            });
        }
        remove_in_background(service, std::move(result.previous));
    });
}

void WindowPresenter::remove_in_background(const BackupService& service,
                                           std::unique_ptr<store::SetAsideDataFolder> previous) {
    try {
        set_aside_removal_ =
            std::jthread([this, service, previous = std::move(previous)](std::stop_token stop) {
                const std::filesystem::path leftover = service.remove_set_aside(*previous, stop);
                if (!leftover.empty() && !stop.stop_requested()) {
                    post([this, warning = text::leftover_warning(leftover)] {
                        dialogs_.show_warning(text::restore_complete_title, warning);
                    });
                }
            });
    } catch (const std::system_error&) {
        // No thread to be had: the old data folder stays for the next start to remove.
    }
}

}  // namespace larkspan
