// A small tmpfs mounted in a scratch directory for the length of a test: a file system that
// fills up, runs out of inodes, or just syncs for free. Needs root; without it nothing is
// mounted and mounted() says so.
#pragma once

#include <string>

class SmallFilesystem {
  public:
    // `options` as for mount -o, e.g. "size=64k" or "nr_inodes=3".
    SmallFilesystem(const std::string& directory, const std::string& options);
    ~SmallFilesystem();
    SmallFilesystem(const SmallFilesystem&) = delete;
    SmallFilesystem& operator=(const SmallFilesystem&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& dir() const { return dir_; }

  private:
    std::string dir_;
    bool mounted_ = false;
};
