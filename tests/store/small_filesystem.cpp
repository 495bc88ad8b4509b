#include "store/small_filesystem.h"

#include <sys/mount.h>
#include <sys/stat.h>

#include <filesystem>

SmallFilesystem::SmallFilesystem(const std::string& directory, const std::string& options)
    : dir_(directory) {
    std::error_code ignored;
    std::filesystem::create_directories(dir_, ignored);
    mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                       ("mode=0755," + options).c_str()) == 0;
}

SmallFilesystem::~SmallFilesystem() {
    // Detached, so that a file still open somewhere cannot keep the mount in place.
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
}
