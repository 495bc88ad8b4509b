// The zels whose menus hold a session's input method off, where that state is the whole
// session's (IBus): a small file of this user's, locked while it is read and rewritten, with
// the engine the first of them found, the engine their switches last left, and each holder's
// process. A holder that no longer runs (killed before it could give back) is dropped whenever
// the record is read, so that it never keeps the others from giving back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/descriptor.h"

struct Holder {
    std::int64_t pid = 0;
    std::uint64_t started = 0;  // tells a holder from a later process given its number
    bool operator==(const Holder&) const = default;
};

struct Holders {
    std::string found;  // the engine the first holder found
    std::string left;   // what a holder's switch left last
    std::vector<Holder> holders;
};

// The record's directory: XDG_RUNTIME_DIR when it is this user's private directory, else
// "zel-UID" made private under `temporary_root` ("/tmp" when unset or relative). None when
// neither can be had safely.
std::optional<std::string> holders_directory(const char* runtime_dir, const char* temporary_root);

// The record's file name for the session on the bus `bus_address` (none: the daemon's own).
std::string holders_file_name(const std::optional<std::string>& bus_address);

// The record, locked from its opening to its end: what it says, holders that no longer run
// already left out. Changes are written by save().
class HoldersRecord {
  public:
    // None when the file cannot be had safely or locked within `wait_ms`.
    static std::optional<HoldersRecord> open(const std::string& directory, const std::string& name,
                                             int wait_ms);
    Holders& holders() { return holders_; }
    // This process as a holder (none when it cannot tell itself from its pid's later owners).
    static std::optional<Holder> self();
    // Rewrites the file with what holders() holds now.
    bool save();

  private:
    explicit HoldersRecord(Descriptor fd) : fd_(std::move(fd)) {}
    Descriptor fd_;
    Holders holders_;
};
