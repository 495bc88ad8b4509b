#include "edit/replace_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "console/dos_file.h"
#include "console/dos_sys.h"
#include "console/file_stem.h"

namespace fs = std::filesystem;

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
    target.path = path.string();
    target.temporary = (path.parent_path() / temporary_name(path.filename().string())).string();
    target.permissions = info.st_mode & 07777;
    target.owner = info.st_uid;
    target.group = info.st_gid;
    return true;
}

void keep_owner(const RewriteTarget& target) {
    struct stat info;
    const char* temporary = target.temporary.c_str();
    if (::lstat(temporary, &info) != 0 || !S_ISREG(info.st_mode)) return;
    if (info.st_uid == target.owner && info.st_gid == target.group) return;
    // A change of owner clears the set-user and set-group bits: they are put back after it.
    if (::lchown(temporary, target.owner, target.group) == 0 ||
        ::lchown(temporary, static_cast<uid_t>(-1), target.group) == 0)
        ::chmod(temporary, target.permissions);
}

namespace {

enum class Found { gone, removed, in_use, other };

long long monotonic_ms() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// A temporary file nobody holds locked was left by a run that ended before it could remove it.
Found remove_if_stale(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Found::gone : Found::other;
    struct stat held;
    struct stat named;
    Found found = Found::other;
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)) {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            found = Found::in_use;
        } else if (::lstat(path.c_str(), &named) != 0) {
            found = Found::gone;
        } else if (named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            found = ::unlink(path.c_str()) == 0 || errno == ENOENT ? Found::removed : Found::other;
        } else {
            found = Found::gone;  // replaced meanwhile: look again
        }
    }
    ::close(fd);
    return found;
}

// True when `path` still names the file `file` has open.
bool names(const std::string& path, const TextFile& file) {
    struct stat named;
    return ::lstat(path.c_str(), &named) == 0 && named.st_dev == file.opened_identity().device &&
           named.st_ino == file.opened_identity().inode;
}

}  // namespace

bool claim_temporary(const RewriteTarget& target, TextFile& out, int wait_ms,
                     EndingSignalsDeferred& deferred) {
    const long long deadline = monotonic_ms() + wait_ms;
    const char* path = target.temporary.c_str();
    for (;;) {
        if (out.create_new(path, target.permissions)) {
            // Another run may have taken the new file for a stale one before the lock was in
            // place and removed it: then it is made again.
            if (out.lock_exclusive(0) && names(target.temporary, out)) return true;
            out.close();
            if (monotonic_ms() >= deadline) {
                errno = EBUSY;
                return false;
            }
        } else if (errno != EEXIST) {
            return false;
        } else {
            const Found found = remove_if_stale(target.temporary);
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

bool replace_with(const std::string& temporary, const std::string& path) {
    if (std::rename(temporary.c_str(), path.c_str()) != 0) return false;
    // The new content is in place; syncing the directory only makes the new name survive a
    // crash, so its failure does not undo the change.
    std::string directory = fs::path(path).parent_path().string();
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

void remove_temporary(const std::string& path) {
    ::unlink(path.c_str());
}
