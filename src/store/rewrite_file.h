// The locked transaction that rewrites the data file with one change.
#pragma once

#include <string>

#include "store/changed_copy.h"

struct MenuContent;

enum class RewriteResult {
    done,       // the file was rewritten (and, by the command, loaded again)
    changed,    // the file no longer held what the model was loaded from: loaded again as it is
    failed,     // the file was left as it was; the outcome says why
    no_change,  // no entry at (lev, i) for a change that needs one, or add or edit without a line
};

// Why a rewrite failed: the system's error, or a reason of zel's own.
enum class Why {
    system,      // `error` says why
    locked,      // another run held the lock all the while it was waited for
    stopped,     // the user stopped the wait for another run's lock
    in_the_way,  // the temporary name is taken by a file no rewrite may remove
};

// How a rewrite ended. A failure carries its reason and the names it is about.
struct Outcome {
    RewriteResult kind = RewriteResult::failed;
    int error = 0;
    Why why = Why::system;
    std::string temporary;  // the temporary file's name, and the data file's, in their directory
    std::string name;
};

// What the user sees and does while a rewrite waits for the lock another run holds; how long it
// waits is the rewrite's.
class LockWaitScreen {
  public:
    virtual ~LockWaitScreen() = default;
    // The wait has lasted long enough to be seen: it waits for `what`, a file's name.
    virtual void show(const std::string& what) = 0;
    // Takes what the user types for up to `ms`; false when the user stopped the wait.
    virtual bool watch(int ms) = 0;
};

// Copies and replaces with the data file locked, so that two rewrites never interleave and the
// second one sees the first one's result; the file is checked to hold the loaded content under
// the lock, once before the copy (its identity) and once after it (every byte, hashed on the
// way), then its identity again just before the replacement. A name that cannot be renamed over
// is written over instead, as a file with several links is. On any failure the data file is
// left as it was.
Outcome rewrite_file(const MenuContent& content, const Change& change, LockWaitScreen& screen);
