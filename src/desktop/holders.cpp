/*
 * Keeps the record that the zels of one session share, as lines of text in a file named after the
 * session's bus. A caller picks the directory and the name, opens the record, changes it in memory
 * through holders() and writes it back with save(). The lock taken in open() lasts as long as the
 * record object, so reading, changing and saving must happen on the same object for no other zel's
 * change to be lost.
 */
#include "desktop/holders.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>

#include "desktop/controller.h"
#include "host/directory.h"
#include "host/file.h"
#include "host/process.h"

namespace {

// Far more than the holders of one session ever fill; a longer file is read as empty.
constexpr std::size_t kRecordRoom = std::size_t{64} * 1024;

// The whole text must be the number: "12x", an empty text and a value too large for the type are
// refused.
template <typename Number>
bool parse_number(std::string_view text, Number& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// "found ENGINE", "left ENGINE" and "holder PID STARTED" lines; anything else is passed over.
Holders parsed(std::string_view text) {
    Holders record;
    for_each_line(text, [&record](std::string_view line) {
        std::size_t blank = line.find(' ');
        std::string_view key = line.substr(0, blank);
        std::string_view value = blank == std::string_view::npos ? "" : line.substr(blank + 1);
        if (key == "found") record.found = value;
        if (key == "left") record.left = value;
        // For "holder 4321 987" the value is "4321 987" and `second` is 4, giving pid 4321 and
        // start 987.
        std::size_t second = value.find(' ');
        Holder holder;
        if (key == "holder" && second != std::string_view::npos &&
            parse_number(value.substr(0, second), holder.pid) &&
            parse_number(value.substr(second + 1), holder.started))
            record.holders.push_back(holder);
        return false;
    });
    return record;
}

// A start of 0 on either side matches any other, so the pid alone decides then.
bool runs(const Holder& holder) {
    std::optional<std::uint64_t> started = process_start(holder.pid);
    return started && (*started == holder.started || *started == 0 || holder.started == 0);
}

}  // namespace

std::optional<std::string> holders_directory(const char* runtime_dir, const char* temporary_root) {
    if (runtime_dir && *runtime_dir == '/' && open_private_directory(runtime_dir).is_open())
        return std::string(runtime_dir);
    std::string root = temporary_root && *temporary_root == '/' ? temporary_root : "/tmp";
    std::string directory = root + "/zel-" + std::to_string(user_id());
    if (open_private_directory(directory.c_str()).is_open()) return directory;
    return std::nullopt;
}

std::string holders_file_name(const std::optional<std::string>& bus_address) {
    // FNV-1a: the same name in every zel of the session, whatever bytes the address holds.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (char c : bus_address.value_or("")) {
        // Without the cast, a byte above 0x7F would be sign-extended where char is signed and give
        // another hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    constexpr const char* digits = "0123456789abcdef";
    std::string name = "zel-ibus-";
    // Sixteen digits, highest first with leading zeros kept, so the name is always 25 characters
    // long.
    for (int shift = 60; shift >= 0; shift -= 4) name += digits[(hash >> shift) & 0xF];
    return name;
}

std::optional<HoldersRecord> HoldersRecord::open(const std::string& directory,
                                                 const std::string& name, int wait_ms) {
    Descriptor folder = open_private_directory(directory.c_str());
    if (!folder.is_open()) return std::nullopt;
    Descriptor fd = open_private_at(folder.get(), name.c_str());
    if (!fd.is_open() || !lock_exclusive(fd.get(), wait_ms)) return std::nullopt;
    std::string text;
    char chunk[4096];
    std::ptrdiff_t got = 0;
    while (text.size() <= kRecordRoom &&
           (got = read_some_at(fd.get(), chunk, sizeof chunk,
                               static_cast<std::int64_t>(text.size()))) > 0)
        text.append(chunk, static_cast<std::size_t>(got));
    // A failed read is not taken for an empty record, which a later save() would write over the
    // other holders.
    if (got < 0) return std::nullopt;
    HoldersRecord record(std::move(fd));
    if (text.size() <= kRecordRoom) record.holders_ = parsed(text);
    std::erase_if(record.holders_.holders, [](const Holder& h) { return !runs(h); });
    return record;
}

std::optional<Holder> HoldersRecord::self() {
    std::int64_t pid = process_id();
    std::optional<std::uint64_t> started = process_start(pid);
    if (!started) return std::nullopt;
    return Holder{pid, *started};
}

bool HoldersRecord::save() {
    // With no holder left, what was found and left still tells the next zel in whether the
    // engine it finds is the user's or a zel's switch that was never given back.
    std::string text = "found " + holders_.found + "\nleft " + holders_.left + "\n";
    for (const Holder& h : holders_.holders)
        text += "holder " + std::to_string(h.pid) + " " + std::to_string(h.started) + "\n";
    // Rewritten in place, as the lock is on this open file. Truncating leaves no tail of a longer
    // old text, and the seek makes a second save() start at byte 0 again.
    return truncate_to(fd_.get(), 0) && seek_to(fd_.get(), 0) &&
           write_all(fd_.get(), text.data(), text.size());
}
