// Files as the system keeps them: opening, reading, writing, locking and their status, each
// call retried where a signal interrupted it. A failure leaves errno set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/descriptor.h"

enum class FileKind { regular, directory, socket, other };

// What stat reports of a file.
struct FileStatus {
    FileKind kind = FileKind::other;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t links = 0;
    std::uint32_t owner = 0;
    unsigned mode = 0;  // the permission, set-id and sticky bits (07777)
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;
};

// The status of the file `path` names, symbolic links followed.
bool file_status(const char* path, FileStatus& status);
// The status of the file open as `fd`.
bool descriptor_status(int fd, FileStatus& status);
// The status of what `name` in the directory open as `directory` is, a symbolic link itself.
bool entry_status(int directory, const char* name, FileStatus& status);
// Whether this user may write the file `path` names.
bool can_write(const char* path);

// For reading, without waiting on a FIFO that has no writer.
Descriptor open_to_read(const char* path);
// For writing, created (mode 0666 less the umask) or emptied.
Descriptor open_to_write(const char* path);
// A new file at `path` that must not exist yet, not even as a symbolic link, for writing (mode
// 0666 less the umask).
Descriptor create_new(const char* path);
// Removes the name `path`.
bool remove_file(const char* path);
// For reading, `name` in `directory`, without following a symbolic link or waiting on a FIFO.
Descriptor open_to_read_at(int directory, const char* name);
// A new file `name` in `directory` (AT_FDCWD: the current one) that must not exist yet, not
// even as a symbolic link, for reading and writing, with exactly the permission bits given
// (the umask does not narrow them, set-id bits are dropped).
Descriptor create_new_at(int directory, const char* name, unsigned permissions);
// For reading and writing, `name` in `directory`, created with mode 0600 when missing: only a
// regular file of this user's, never through a symbolic link (ELOOP), another's file (EPERM)
// or anything else (EINVAL).
Descriptor open_private_at(int directory, const char* name);
// For writing over `name` in `directory` from its start without emptying it, without
// following a symbolic link or waiting on a FIFO.
Descriptor open_over_at(int directory, const char* name);

// Up to `size` bytes: their count, 0 at the end, -1 on an error.
std::ptrdiff_t read_some(int fd, char* buffer, std::size_t size);
// The same from the offset `offset`, the file's position left as it is.
std::ptrdiff_t read_some_at(int fd, char* buffer, std::size_t size, std::int64_t offset);
// All of the bytes, or false.
bool write_all(int fd, const char* bytes, std::size_t length);
bool seek_to(int fd, std::int64_t offset);
// Ends the file at `length` bytes.
bool truncate_to(int fd, std::int64_t length);
// Forces what was written to the disk.
bool sync_to_disk(int fd);
// Sets the permission, set-id and sticky bits.
bool set_mode(int fd, unsigned mode);

// An advisory lock on the whole file, waiting up to `wait_ms` while another holds one; it lasts
// until the file is closed. False, errno set (EWOULDBLOCK: held by another), when it could not
// be had. A file system that keeps no such locks counts as locked: nothing else could lock it
// there.
bool lock_exclusive(int fd, int wait_ms);
