#include "store/rewrite_file.h"

#include <cerrno>
#include <cstdint>
#include <string>

#include "console/dos_file.h"
#include "host/clock.h"
#include "host/file.h"
#include "host/signals.h"
#include "menu/model.h"
#include "store/changed_copy.h"
#include "store/replace_file.h"

namespace {

// How long a rewrite waits for another zel's rewrite of the same file, or of a file with the same
// temporary name, to finish: far longer than a rewrite of the largest menu takes.
constexpr int kLockWaitMs = 10000;

Outcome ended(RewriteResult kind, int error = 0) {
    Outcome outcome;
    outcome.kind = kind;
    outcome.error = error;
    return outcome;
}
Outcome done() {
    return ended(RewriteResult::done);
}
Outcome changed() {
    return ended(RewriteResult::changed);
}
// A data file that is gone has changed as much as one replaced.
Outcome failed(int error) {
    return ended(error == ENOENT ? RewriteResult::changed : RewriteResult::failed, error);
}
Outcome failed(Why why, const RewriteTarget& target) {
    Outcome outcome = ended(RewriteResult::failed);
    outcome.why = why;
    outcome.temporary = target.temporary;
    outcome.name = target.name;
    return outcome;
}

bool same_as_loaded(const MenuContent& content, const TextFile& in, const char* path) {
    FileIdentity named;
    FileIdentity now;
    return identity_of(path, named) && in.identity_now(now) && named == content.loaded.identity &&
           now == content.loaded.identity;
}

// The wait for a lock another run holds, in short looks. A wait as short as a rewrite takes
// goes unseen; a longer one is shown on the screen, which may stop it.
class LockWait {
  public:
    explicit LockWait(LockWaitScreen& screen) : screen_(screen), start_(monotonic_ms()) {}
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;

    // One look more, after a pause; false when the wait is over without the lock: the time ran
    // out, or the user stopped it. `what` names the file whose lock is waited for.
    bool go_on(const std::string& what) {
        const std::int64_t waited = monotonic_ms() - start_;
        if (waited < kUnseenMs) {
            pause_ms(kLookMs);
            return true;
        }
        if (!shown_) {
            shown_ = true;
            screen_.show(what);
        }
        if (!screen_.watch(kLookMs)) {
            stopped_ = true;
            return false;
        }
        return waited < kLockWaitMs;
    }
    Why why() const { return stopped_ ? Why::stopped : Why::locked; }

  private:
    static constexpr int kUnseenMs = 300;
    static constexpr int kLookMs = 20;

    LockWaitScreen& screen_;
    std::int64_t start_;
    bool shown_ = false;
    bool stopped_ = false;
};

// The data file's lock, waited for while another rewrite holds it. A look that finds it held
// is no failure of the file: its descriptor is asked, not the file's stream.
Outcome lock_data_file(const TextFile& in, const RewriteTarget& target, LockWait& wait) {
    while (!lock_exclusive(in.descriptor(), 0)) {
        if (errno != EWOULDBLOCK) return failed(errno);
        if (!wait.go_on(target.name)) return failed(wait.why(), target);
    }
    return done();
}

// The data file as a rewrite holds it: found, open, locked and holding what was loaded, with the
// wait that any further lock goes on.
struct HeldFile {
    RewriteTarget& target;
    TextFile& in;
    LockWait& wait;
};

// The copy with the change, then the replacement: by a rename, or, `over`, by writing the data
// file over.
Outcome rewrite_locked(const MenuContent& content, const Change& change, const HeldFile& held,
                       bool over) {
    RewriteTarget& target = held.target;
    TextFile& in = held.in;
    LockWait& wait = held.wait;
    // From the temporary file's creation to the replacement, a signal waits for the end.
    EndingSignalsDeferred deferred;
    FileRewrite rewrite(target, in, over);
    const auto keep_waiting = [&] { return wait.go_on(target.temporary); };
    switch (rewrite.start(content.loaded, keep_waiting, deferred)) {
        case FileRewrite::Start::ready:
            break;
        case FileRewrite::Start::changed:
            return changed();
        case FileRewrite::Start::failed:
            if (errno == EEXIST) return failed(Why::in_the_way, target);
            if (errno == EBUSY) return failed(wait.why(), target);
            return failed(errno);
    }
    TextFile& source = rewrite.source();
    const ChangedCopyResult copied = copy_with_change(source, rewrite.destination(), change);
    std::uint64_t hash = 0;
    std::int64_t length = 0;
    if (copied.error != 0) return failed(copied.error);
    if (!source.content_hash(hash, length) || hash != content.loaded.hash ||
        length != content.loaded.length || !copied.placed)
        return changed();
    if (!rewrite.sync()) return failed(errno);
    // Written over, the data file is no longer the one loaded; it stayed locked meanwhile.
    if (!rewrite.in_place() && !same_as_loaded(content, in, target.path.c_str())) return changed();
    if (!rewrite.finish()) return failed(errno);
    return done();
}

}  // namespace

Outcome rewrite_file(const MenuContent& content, const Change& change, LockWaitScreen& screen) {
    if (!content.loaded.present) return changed();
    RewriteTarget target;
    if (!find_rewrite_target(content.data_file, target)) return failed(errno);
    TextFile in;
    if (!in.open(target.path.c_str(), "rt")) return failed(errno);
    LockWait wait(screen);
    if (Outcome locked = lock_data_file(in, target, wait); locked.kind != RewriteResult::done)
        return locked;
    if (!same_as_loaded(content, in, target.path.c_str())) return changed();
    const HeldFile held{target, in, wait};
    Outcome renamed = rewrite_locked(content, change, held, false);
    if (renamed.kind != RewriteResult::failed || renamed.why != Why::system ||
        !FileRewrite::rename_refused(renamed.error) || !in.rewind())
        return renamed;
    return rewrite_locked(content, change, held, true);
}
