// Directories: held open, so that names are looked up in them and not along a path again;
// their entries listed, and names in them removed and swapped. A failure leaves errno set.
#pragma once

#include <functional>
#include <string>

#include "host/descriptor.h"

// The directory `path`, for looking up names in it; opened for lookups only where it may not be
// read.
Descriptor open_directory(const char* path);
// The directory `path` of this user's that no one else may enter (mode 0700), made so when it
// is missing; none (errno set) for anything else there: a symbolic link, another's directory,
// one open to others.
Descriptor open_private_directory(const char* path);
// Makes a name made or removed in the directory survive a crash. A directory opened for
// lookups only cannot be synced, and counts as synced.
bool sync_directory(int directory);

// Makes the directory `path` and every missing one above it, each with `permissions` (less the
// umask); true when it is there as a directory afterwards.
bool make_directories(const std::string& path, unsigned permissions);

bool remove_at(int directory, const char* name);
// Swaps what the two names stand for in one step. EINVAL: a file system without the exchange.
bool exchange_at(int directory, const char* one, const char* other);
// Renames `from` to `to`, replacing what `to` names.
bool rename_at(int directory, const char* from, const char* to);

// Calls `each` with the name of every entry of the directory `path` ("." and ".." among them)
// until it returns true. False when the directory cannot be read.
bool for_each_entry(const char* path, const std::function<bool(const char* name)>& each);
