/*
 * Works on directories through descriptors and reports failure through errno. A descriptor opened
 * here is what the functions taking `directory` expect, so a name is resolved in the directory
 * already held, even if its path comes to mean another.
 */
#include "host/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

Descriptor open_directory(const char* path) {
    Descriptor directory(::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // O_PATH needs no read permission, but fsync on such a descriptor fails with EBADF, which
    // sync_directory accepts.
    if (!directory.is_open() && errno == EACCES)
        directory = Descriptor(::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC));
    return directory;
}

Descriptor open_private_directory(const char* path) {
    if (::mkdir(path, 0700) != 0 && errno != EEXIST) return Descriptor();
    Descriptor directory(::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info;
    // Owner and mode are read from the open descriptor, so they belong to the directory returned,
    // even if the name is changed meanwhile. A mode of 0750 fails below, as 0750 & 077 leaves 050.
    if (!directory.is_open() || ::fstat(directory.get(), &info) != 0) return Descriptor();
    if (info.st_uid != ::getuid() || (info.st_mode & 077) != 0) {
        errno = EPERM;
        return Descriptor();
    }
    return directory;
}

bool sync_directory(int directory) {
    return ::fsync(directory) == 0 || errno == EBADF;
}

bool make_directories(const std::string& path, unsigned permissions) {
    // Starting at 1 skips a leading slash: "/a/b" makes "/a", then "/a/b", where `end` is npos and
    // substr takes everything.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        struct stat status;
        if (!part.empty() && ::mkdir(part.c_str(), permissions) != 0 &&
            (errno != EEXIST || ::stat(part.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))) {
            // errno is still EEXIST only if stat succeeded and found no directory; a failed stat
            // left its own error.
            if (errno == EEXIST) errno = ENOTDIR;
            return false;
        }
        if (end == std::string::npos) return true;
    }
}

bool remove_at(int directory, const char* name) {
    return ::unlinkat(directory, name, 0) == 0;
}

bool exchange_at(int directory, const char* one, const char* other) {
    return ::renameat2(directory, one, directory, other, RENAME_EXCHANGE) == 0;
}

bool rename_at(int directory, const char* from, const char* to) {
    return ::renameat(directory, from, directory, to) == 0;
}

bool for_each_entry(const char* path, const std::function<bool(const char* name)>& each) {
    DIR* listing = ::opendir(path);
    if (!listing) return false;
    while (const dirent* entry = ::readdir(listing))
        if (each(entry->d_name)) break;
    ::closedir(listing);
    return true;
}
