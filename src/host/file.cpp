/*
 * Wraps the system's file calls so that callers deal in FileStatus, Descriptor and bool instead of
 * stat buffers and raw results. The status functions differ in how they name the file and share
 * one conversion. Those that open a name inside a directory do not follow a symbolic link there.
 * Reading, writing and locking go round again when a signal interrupts them, and locking also
 * polls the clock until its deadline.
 */
#include "host/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/clock.h"

namespace {

// FIFOs, devices and symbolic links come out as `other`; a link can get here only through
// entry_status, as the other callers look at its target.
FileKind kind_of(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::regular;
    if (S_ISDIR(mode)) return FileKind::directory;
    if (S_ISSOCK(mode)) return FileKind::socket;
    return FileKind::other;
}

FileStatus status_from(const struct stat& info) {
    FileStatus status;
    status.kind = kind_of(info.st_mode);
    status.device = info.st_dev;
    status.inode = info.st_ino;
    status.links = info.st_nlink;
    status.owner = info.st_uid;
    status.mode = info.st_mode & 07777;
    status.size = info.st_size;
    // The long long factor makes the product 64 bits wide: 2 s and 5 ns give 2000000005.
    status.modified_ns = info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
    return status;
}

// `info` is a reference, so it is read only after the call that fills it has run, in whatever
// order the arguments are evaluated. On failure `status` keeps its former values.
bool taken(int result, const struct stat& info, FileStatus& status) {
    if (result != 0) return false;
    status = status_from(info);
    return true;
}

}  // namespace

bool file_status(const char* path, FileStatus& status) {
    struct stat info;
    return taken(::stat(path, &info), info, status);
}

bool descriptor_status(int fd, FileStatus& status) {
    struct stat info;
    return taken(::fstat(fd, &info), info, status);
}

bool entry_status(int directory, const char* name, FileStatus& status) {
    struct stat info;
    return taken(::fstatat(directory, name, &info, AT_SYMLINK_NOFOLLOW), info, status);
}

bool can_write(const char* path) {
    return ::access(path, W_OK) == 0;
}

Descriptor open_to_read(const char* path) {
    // A regular file ignores O_NONBLOCK.
    return Descriptor(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

Descriptor open_to_write(const char* path) {
    return Descriptor(::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

Descriptor create_new(const char* path) {
    return Descriptor(::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
}

bool remove_file(const char* path) {
    return ::unlink(path) == 0;
}

Descriptor open_to_read_at(int directory, const char* name) {
    return Descriptor(::openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

Descriptor create_new_at(int directory, const char* name, unsigned permissions) {
    Descriptor fd(::openat(directory, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           permissions & 0777));
    if (!fd.is_open()) return fd;
    // The umask must not narrow the bits the caller asked for.
    if (::fchmod(fd.get(), permissions & 0777) != 0) {
        // close and unlinkat may overwrite errno, and the caller is to see why fchmod failed.
        const int error = errno;
        fd.close();
        ::unlinkat(directory, name, 0);
        errno = error;
        return Descriptor();
    }
    return fd;
}

Descriptor open_private_at(int directory, const char* name) {
    Descriptor fd(
        ::openat(directory, name, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    struct stat info;
    if (!fd.is_open() || ::fstat(fd.get(), &info) != 0) return Descriptor();
    // O_CREAT also opens a file that was already there, so type and owner are checked on what was
    // opened. The type decides first: another user's FIFO gives EINVAL, not EPERM.
    if (!S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
        errno = S_ISREG(info.st_mode) ? EPERM : EINVAL;
        return Descriptor();
    }
    return fd;
}

// Without O_TRUNC, old bytes beyond the newly written ones stay until truncate_to cuts them off.
Descriptor open_over_at(int directory, const char* name) {
    return Descriptor(::openat(directory, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

std::ptrdiff_t read_some(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

std::ptrdiff_t read_some_at(int fd, char* buffer, std::size_t size, std::int64_t offset) {
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, size, offset);
        if (n >= 0 || errno != EINTR) return n;
    }
}

bool write_all(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, bytes, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may take fewer bytes than asked: if 4 of 10 go out, the next round starts at the
        // fifth with 6 left.
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

bool seek_to(int fd, std::int64_t offset) {
    return ::lseek(fd, offset, SEEK_SET) >= 0;
}

bool truncate_to(int fd, std::int64_t length) {
    return ::ftruncate(fd, length) == 0;
}

bool sync_to_disk(int fd) {
    return ::fsync(fd) == 0;
}

bool set_mode(int fd, unsigned mode) {
    return ::fchmod(fd, mode) == 0;
}

bool lock_exclusive(int fd, int wait_ms) {
    const std::int64_t deadline = monotonic_ms() + wait_ms;
    for (;;) {
        // LOCK_NB keeps flock from blocking without limit, so the wait is made of short pauses
        // between attempts. The deadline is looked at only after an attempt, so a `wait_ms` of 0
        // still tries once.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP) return true;
        if (errno != EWOULDBLOCK || monotonic_ms() >= deadline) return false;
        pause_ms(2);
    }
}
