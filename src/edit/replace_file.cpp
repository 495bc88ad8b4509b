#include "edit/replace_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "console/dos_sys.h"
#include "console/file_stem.h"
#include "edit/file_identity.h"
#include "menu/model.h"

namespace fs = std::filesystem;

namespace {

// The mode of a copy kept while the data file is written over: this user's alone, and without
// any write bit, which no temporary file of a rename has (the data file it copies has one).
constexpr mode_t kCopyMode = 0400;

bool same_file(const FileIdentity& one, const FileIdentity& other) {
    return one.device == other.device && one.inode == other.inode;
}

// True when `name` in the target's directory is the file `file` has open.
bool names(const RewriteTarget& target, const std::string& name, const TextFile& file) {
    struct stat named;
    return ::fstatat(target.directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_dev == file.opened_identity().device &&
           named.st_ino == file.opened_identity().inode;
}

// The rest of `from`, every byte as it is, to `to`; false when a read or a write failed.
bool copy_rest(TextFile& from, TextFile& to) {
    for (std::string_view bytes = from.peek(); !bytes.empty(); bytes = from.peek()) {
        to.write(bytes.data(), bytes.size());
        from.skip(bytes.size());
    }
    return from.error() == 0 && to.error() == 0;
}

// Makes a new or removed name in the directory survive a crash.
bool sync_directory(const RewriteTarget& target) {
    return ::fsync(target.directory) == 0 || errno == EBADF;  // opened for lookups only
}

enum class Found { gone, removed, in_use, other };

long long monotonic_ms() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// A temporary file nobody holds locked was left by a run that ended before it could remove it;
// a copy of a file that was being written over may be the only whole content left, and stays.
Found remove_if_stale(const RewriteTarget& target) {
    const char* name = target.temporary.c_str();
    const int fd = ::openat(target.directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Found::gone : Found::other;
    struct stat held;
    struct stat named;
    Found found = Found::other;
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)) {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            found = Found::in_use;
        } else if ((held.st_mode & 07777) == kCopyMode) {
            found = Found::other;
        } else if (::fstatat(target.directory, name, &named, AT_SYMLINK_NOFOLLOW) != 0) {
            found = Found::gone;
        } else if (named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            found = ::unlinkat(target.directory, name, 0) == 0 || errno == ENOENT ? Found::removed
                                                                                  : Found::other;
        } else {
            found = Found::gone;  // replaced meanwhile: look again
        }
    }
    ::close(fd);
    return found;
}

}  // namespace

RewriteTarget::~RewriteTarget() {
    if (directory >= 0) ::close(directory);
}

std::string temporary_name(const std::string& file_name) {
    std::string name = file_name.substr(0, file_stem_length(file_name)) + ".$$$";
    // A data file called "x.$$$" must not be its own temporary file.
    if (name == file_name) name += ".$$$";
    return name;
}

bool find_rewrite_target(const char* data_file, RewriteTarget& target) {
    std::error_code error;
    // Rewriting a symbolic link's target, not replacing the link with a plain file.
    fs::path path = fs::canonical(data_file, error);
    if (error) {
        errno = error.value();
        return false;
    }
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return false;
    if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return false;
    }
    // A file marked read-only is not replaced, even by a user the mark does not bind.
    if ((info.st_mode & 0222) == 0) {
        errno = EACCES;
        return false;
    }
    if (::access(path.c_str(), W_OK) != 0) return false;
    const fs::path directory = path.parent_path();
    target.directory = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (target.directory < 0 && errno == EACCES)
        target.directory = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (target.directory < 0) return false;
    target.path = path.string();
    target.name = path.filename().string();
    target.temporary = temporary_name(target.name);
    return true;
}

bool claim_temporary(const RewriteTarget& target, TextFile& out, int wait_ms,
                     EndingSignalsDeferred& deferred) {
    const long long deadline = monotonic_ms() + wait_ms;
    for (;;) {
        if (out.create_new(target.directory, target.temporary.c_str(), 0600)) {
            // Another run may have taken the new file for a stale one before the lock was in
            // place and removed it: then it is made again.
            if (out.lock_exclusive(0) && names(target, target.temporary, out)) return true;
            out.close();
            if (monotonic_ms() >= deadline) {
                errno = EBUSY;
                return false;
            }
        } else if (errno != EEXIST) {
            return false;
        } else {
            const Found found = remove_if_stale(target);
            if (found == Found::other) {
                errno = EEXIST;
                return false;
            }
            if (found == Found::in_use && monotonic_ms() >= deadline) {
                errno = EBUSY;
                return false;
            }
            if (found == Found::in_use) {
                deferred.let_through();
                const timespec pause{0, 2000000};
                ::nanosleep(&pause, nullptr);
            }
        }
    }
}

FileRewrite::~FileRewrite() {
    if (finished_ || !copy_.is_open()) return;
    // A data file that cannot get its old content back keeps the copy beside it.
    if (written_over_ && !restore()) return;
    if (names(target_, target_.temporary, copy_))
        ::unlinkat(target_.directory, target_.temporary.c_str(), 0);
}

FileRewrite::Start FileRewrite::start(const LoadedContent& loaded, int wait_ms,
                                      EndingSignalsDeferred& deferred) {
    if (!claim_temporary(target_, copy_, wait_ms, deferred)) return Start::failed;
    struct stat info;
    if (::fstat(in_.descriptor(), &info) != 0) return Start::failed;
    mode_ = info.st_mode & 07777;
    if (info.st_nlink == 1 && give_identity(in_.descriptor(), copy_.descriptor()))
        return Start::ready;
    in_place_ = true;
    return write_over(loaded);
}

FileRewrite::Start FileRewrite::write_over(const LoadedContent& loaded) {
    // Whatever of the identity the copy took, it is readable by this user alone.
    if (::fchmod(copy_.descriptor(), 0600) != 0) return Start::failed;
    if (!copy_rest(in_, copy_)) {
        errno = in_.error() != 0 ? in_.error() : copy_.error();
        return Start::failed;
    }
    std::uint64_t hash = 0;
    std::int64_t length = 0;
    if (!in_.content_hash(hash, length) || hash != loaded.hash || length != loaded.length)
        return Start::changed;
    if (!copy_.sync()) {
        errno = copy_.error();
        return Start::failed;
    }
    // From here on the copy is whole: the mark tells a later run to leave it alone.
    if (::fchmod(copy_.descriptor(), kCopyMode) != 0 || !sync_directory(target_) ||
        !copy_.read_written())
        return Start::failed;
    FileIdentity now;
    if (!in_.identity_now(now) || now != in_.opened_identity()) return Start::changed;
    if (!in_place_file_.open_over(target_.directory, target_.name.c_str())) return Start::failed;
    if (!same_file(in_place_file_.opened_identity(), now)) {
        errno = ENOENT;  // another file by the name now
        return Start::failed;
    }
    written_over_ = true;
    return Start::ready;
}

// A write by a user without the right to keep them clears the set-id bits and a file
// capability: the identity is given once more after the content, and the mode of a file
// written over is put back where this user may.
bool FileRewrite::sync() {
    TextFile& written = destination();
    if (!(in_place_ ? written.end_here() : written.sync())) {
        errno = written.error();
        return false;
    }
    if (in_place_) {
        ::fchmod(written.descriptor(), mode_);
    } else if (!give_identity(in_.descriptor(), written.descriptor())) {
        errno = EPERM;
        return false;
    }
    if (!written.sync()) {
        errno = written.error();
        return false;
    }
    return true;
}

bool FileRewrite::finish() {
    if (in_place_) {
        in_place_file_.close();
        written_over_ = false;
        finished_ = true;
        if (names(target_, target_.temporary, copy_))
            ::unlinkat(target_.directory, target_.temporary.c_str(), 0);
        return true;
    }
    // The names are the two files still, right before the one step that swaps them.
    if (!names(target_, target_.name, in_)) {
        errno = ENOENT;
        return false;
    }
    if (!names(target_, target_.temporary, copy_)) {
        errno = EEXIST;
        return false;
    }
    const int dir = target_.directory;
    const char* temporary = target_.temporary.c_str();
    const char* name = target_.name.c_str();
    // An exchange, checked afterwards, is safe where a rename checked before would leave a
    // moment in which another user could swap the temporary file for a link of his.
    if (::renameat2(dir, temporary, dir, name, RENAME_EXCHANGE) == 0) {
        if (!names(target_, target_.name, copy_)) {
            ::renameat2(dir, temporary, dir, name, RENAME_EXCHANGE);
            errno = EEXIST;
            return false;
        }
        if (names(target_, target_.temporary, in_)) ::unlinkat(dir, temporary, 0);
    } else if (errno != EINVAL || ::renameat(dir, temporary, dir, name) != 0) {
        return false;  // EINVAL: a file system without exchange, which renames alone
    }
    finished_ = true;
    // The new content is in place; syncing the directory only makes the new name survive a
    // crash, so its failure does not undo the change.
    sync_directory(target_);
    return true;
}

// The old content written back over the data file, from the copy.
bool FileRewrite::restore() {
    in_place_file_.close();
    TextFile over;
    if (!over.open_over(target_.directory, target_.name.c_str()) || !copy_.setpos(0)) return false;
    return same_file(over.opened_identity(), in_.opened_identity()) && copy_rest(copy_, over) &&
           over.end_here() && over.sync() && over.close();
}
