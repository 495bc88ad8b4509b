#include "edit/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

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
    if (error) return false;
    fs::file_status status = fs::status(path, error);
    if (error || !fs::is_regular_file(status)) return false;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return false;
    // A file marked read-only is not replaced, even by a user the mark does not bind.
    if ((info.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0) return false;
    target.path = path.string();
    target.temporary = (path.parent_path() / temporary_name(path.filename().string())).string();
    target.permissions = static_cast<unsigned>(status.permissions() & fs::perms::mask);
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

bool clear_stale_temporary(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
    if (!S_ISREG(info.st_mode)) return false;
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool read_to_end(const std::string& path, std::int32_t position) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    bool whole = false;
    if (::fstat(fd, &info) == 0) {
        char byte = 0;
        whole = info.st_size == position || (::pread(fd, &byte, 1, position) == 1 && byte == 0x1A);
    }
    ::close(fd);
    return whole;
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
