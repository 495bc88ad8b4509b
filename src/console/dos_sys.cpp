/*
 * Maps DOS-style calls onto the host, holding no state between them, so a file search gives one
 * match and cannot be continued. Search and path splitting both cut the path at its last "/" and
 * write their results through one bounded copy into the caller's fixed buffers. Running a command
 * and ending the run go through the console backend instead, and the status a command returns can
 * then be tested for never having started.
 */
#include "console/dos_sys.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "charset/argument_charset.h"
#include "console/backend.h"
#include "console/translation.h"
#include "host/directory.h"
#include "host/file.h"
#include "host/process.h"
#include "machine/input_queue.h"
#include "machine/mouse_driver.h"

namespace {

// `size` counts the final zero and must be at least 1: a size of 3 keeps two bytes. A null `dest`
// skips that part.
void copy_cut(char* dest, int size, const char* text, std::size_t length) {
    if (!dest) return;
    std::size_t kept = length < static_cast<std::size_t>(size - 1) ? length : size - 1;
    std::memcpy(dest, text, kept);
    dest[kept] = '\0';
}

// DOS wildcards: "*" any run of bytes, "?" any one byte.
bool wildcard_match(const char* pattern, const char* name) {
    // Only the latest "*" is remembered. On a mismatch it takes one byte more and matching
    // restarts behind it: "*ab" on "aab" fails at the second "a", then succeeds from there.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '?' || (*pattern != '*' && *pattern == *name)) {
            ++pattern;
            ++name;
        } else if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

// As on DOS, a pattern ending in ".*" also takes a name without an extension ("*.*" all).
bool dos_match(const char* pattern, const char* name) {
    if (wildcard_match(pattern, name)) return true;
    std::size_t length = std::strlen(pattern);
    // The length test comes first, as `pattern + length - 2` would otherwise point before the
    // string.
    if (length < 2 || std::strcmp(pattern + length - 2, ".*") != 0 || std::strchr(name, '.'))
        return false;
    return wildcard_match(std::string(pattern, length - 2).c_str(), name);
}

bool is_regular_file(const std::string& path) {
    FileStatus status;
    return file_status(path.c_str(), status) && status.kind == FileKind::regular;
}

}  // namespace

int dos_system(const char* command) {
    const int status = console_backend().run_command(command);
    input_paused();  // a button let go while the command ran counts as let go
    return status;
}

bool command_not_started(int status) {
    if (status == -1) return true;
    // The shell's own answers: 127 not found, 126 found but not runnable.
    const std::optional<int> exited = exit_status(status);
    // An empty `exited` equals neither number, so the answer is then false.
    return exited == 127 || exited == 126;
}

int _dos_findfirst(const char* path, int, find_t* found) {
    const char* slash = std::strrchr(path, '/');
    const char* last = slash ? slash + 1 : path;
    if (!std::strpbrk(last, "*?")) {
        if (!is_regular_file(path)) return -1;
        if (found) copy_cut(found->name, kMaxFile, last, std::strlen(last));
        return 0;
    }
    // `dir` keeps its "/", so `dir + name` is a usable path even when `dir` is empty.
    std::string dir = slash ? std::string(path, slash + 1) : std::string();
    int result = -1;
    const bool listed = for_each_entry(dir.empty() ? "." : dir.c_str(), [&](const char* name) {
        if (!dos_match(last, name) || !is_regular_file(dir + name)) return false;
        if (found) copy_cut(found->name, kMaxFile, name, std::strlen(name));
        result = 0;
        return true;
    });
    return listed ? result : -1;
}

// "a.d/b.tar.gz" gives "a.d/", "b.tar" and ".gz"; a dot in the directory never counts.
void fnsplit(const char* path, char* drive, char* dir, char* name, char* ext) {
    const char* slash = std::strrchr(path, '/');
    const char* base = slash ? slash + 1 : path;
    const char* dot = std::strrchr(base, '.');
    const char* end = path + std::strlen(path);
    if (!dot) dot = end;
    copy_cut(drive, kMaxDrive, path, 0);
    copy_cut(dir, kMaxDir, path, base - path);
    copy_cut(name, kMaxFile, base, dot - base);
    copy_cut(ext, kMaxExt, dot, end - dot);
}

void dos_exit(int status) {
    // 256 becomes 0, and -1 becomes 255.
    console_backend().end_run(status & 0xFF);
    std::abort();  // a backend that came back from end_run
}

std::string system_error_text(int error) {
    return argument_to_cp932(system_reason(error));
}
