#pragma once

#include "core/stop_switch.h"
#include "store/tree/tree_copy.h"

// What every operation of the backup service is given while it runs, the same for every
// front end: where it reports, how it is asked to stop, and the browser it may end.
namespace larkspan {

// The browser whose data folder the service works on.
class Browser {
  public:
    virtual ~Browser() = default;
    // Ends the browser's processes and waits for them (bounded): asks it to close first, as
    // closing its windows does, and ends by force what is left. Remembers what it ended,
    // for reopen. Never fails.
    virtual void end() = 0;
    // Whether any of this user's browser processes runs now; ends nothing.
    virtual bool running() = 0;
    // Starts again, as it ran and with its last session, what the last end() ended; nothing
    // when it ended nothing, or was reopened since. Never fails.
    virtual void reopen() {}
};

// The steps an operation announces, in this order where they come.
enum class Stage {
    waiting_for_restore,  // a backup waits while a restore in another program replaces the
                          // data folder
    waiting_for_backup,   // a restore waits while backups in other programs read it
    closing_browser,      // a backup: before its checks and ending the browser
    checking_newest,      // a backup reads the newest backup against its manifest before
                          // linking to it
    backing_up,           // a backup's copy begins
    restoring,            // a restore's copy begins, once the browser is ended
    waiting_for_answer,   // a backup or a restore, copied, waits to be named or swapped in
                          // while the user is asked whether to stop it
    checking,             // a check of a backup against its manifest begins
};

// Told how an operation goes, on the thread that runs it.
class ProgressSink {
  public:
    virtual ~ProgressSink() = default;
    virtual void stage(Stage stage) = 0;
    // After every file of the copy, and once more when it is finished.
    virtual void copied(const store::CopyProgress& progress) = 0;
};

// One running operation's context, made by the front end for it.
struct Job {
    ProgressSink& progress;
    StopSwitch& stop;
    Browser& browser;
    // Whether a browser the operation ended is started again once it is done with the data
    // folder, whether it succeeded or not.
    bool reopen_browser = true;
};

}  // namespace larkspan
