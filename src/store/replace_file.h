// The file-system steps of a safe rewrite: where the data file really lies, the temporary file
// beside it, and the replacement in one step, or, where a new file cannot be the same file, the
// write over the data file itself from a copy kept until it is done.
#pragma once

#include <cerrno>
#include <functional>
#include <string>

#include "console/dos_file.h"
#include "host/descriptor.h"

class EndingSignalsDeferred;
struct LoadedContent;
struct MenuContent;

struct RewriteTarget {
    std::string path;       // the data file with every symbolic link resolved
    std::string name;       // its name in `directory`
    std::string temporary;  // beside it: the name up to its first dot, then ".$$$"
    // The data file's directory, held open: once the rewrite has begun, no name is looked up
    // along a path again, which another user could have turned into a symbolic link meanwhile.
    Descriptor directory;
};

// The temporary file's name for a file name: up to its first dot (not the leading dot of a
// hidden name) followed by ".$$$"; never the file name itself.
std::string temporary_name(const std::string& file_name);

// False, errno set, when `data_file` is not a regular file that can be reached and written.
bool find_rewrite_target(const char* data_file, RewriteTarget& target);

// One rewrite of the data file `in` (open, locked and found to be the file loaded): where the
// changed copy is read from and written to, and its end. The temporary file gets the data
// file's identity and then takes its place by a rename. Where a new file cannot be the same
// file (more links than one, an owner, group, mode bit, ACL or attribute it cannot have), the
// data file is written over instead, from a full copy of it in the temporary file that stays
// until the new content is on the disk: a crash at any moment leaves the old content in one of
// the two. A copy left so by a run that ended in the middle is never removed by another one.
class FileRewrite {
  public:
    // `over`: the data file is written over even where a new file could take its place (the
    // name cannot be renamed over: a bind mount, another file system).
    FileRewrite(RewriteTarget& target, TextFile& in, bool over = false)
        : target_(target), in_(in), in_place_(over) {}
    FileRewrite(const FileRewrite&) = delete;
    FileRewrite& operator=(const FileRewrite&) = delete;
    // Undoes what was not finished: the temporary file goes, and a data file written over gets
    // its old content back from the copy.
    ~FileRewrite();

    enum class Start { ready, changed, failed };
    // Claims the temporary file (see claim_temporary) and chooses the way. `changed`: the data
    // file no longer holds `loaded`; `failed`: errno says why.
    Start start(const LoadedContent& loaded, const std::function<bool()>& keep_waiting,
                EndingSignalsDeferred& deferred);
    // The old content, and where the changed copy goes.
    TextFile& source() { return in_place_ ? copy_ : in_; }
    TextFile& destination() { return in_place_ ? in_place_file_ : copy_; }
    bool in_place() const { return in_place_; }
    // Forces the changed copy to the disk (a data file written over ends where it does);
    // false, errno set, when that failed.
    bool sync();
    // Puts the changed copy in place and makes the change durable; false, errno set, when
    // that failed (the data file is then as it was).
    bool finish();
    // The copy could not take the data file's name, which can be written over instead.
    static bool rename_refused(int error) { return error == EBUSY || error == EXDEV; }

  private:
    Start write_over(const LoadedContent& loaded);
    bool restore();

    RewriteTarget& target_;
    TextFile& in_;
    TextFile copy_;  // the temporary file
    TextFile in_place_file_;
    unsigned mode_ = 0;  // the data file's mode bits
    bool in_place_ = false;
    bool written_over_ = false;  // the data file may hold some of the new content
    bool finished_ = false;
};

// Creates the temporary file as `out`, readable and writable by this user alone, locked for as
// long as `out` stays open, so that another run tells it from one that a killed run left
// behind: such a regular file is removed (a symbolic link is never followed), unless it is the
// copy of a file that was being written over. While another running zel writes one of the same
// name it waits for as long as `keep_waiting` says. False, errno set, when something else stands
// there (EEXIST), the wait was given up (EBUSY) or the file cannot be created. Signals held back
// by `deferred` get through while it waits.
bool claim_temporary(const RewriteTarget& target, TextFile& out,
                     const std::function<bool()>& keep_waiting, EndingSignalsDeferred& deferred);

// What a file found at the temporary name at load is.
enum class LeftBehind {
    none,     // nothing, or a temporary file a running zel is writing
    copy,     // the read-only copy a rewrite in place keeps: the old content of a file
    unknown,  // anything else, in the way of every rewrite until it is moved
};
LeftBehind left_behind(const RewriteTarget& target);
// Notes in the loaded menu a copy left behind by a rewrite in place that was cut off, so that
// the first screen names it: the data file may hold part of the change, and no edit is made
// until the copy is moved back or away.
void note_left_behind(MenuContent& content);
