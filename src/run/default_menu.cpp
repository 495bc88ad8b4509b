/*
 * Works out which menu file a bare run opens, and puts a first one there on request. The path
 * comes from the environment; default_menu_or_exit wants something already at it and ends the run
 * otherwise, while init_default_menu copies the example to it and refuses when something is there.
 * The copy reads its source whole before it makes the directory and the file, so an unreadable
 * example leaves nothing behind.
 */
#include "run/default_menu.h"

#include <cerrno>
#include <cstdlib>

#include "console/dos_sys.h"
#include "console/message_writer.h"
#include "host/descriptor.h"
#include "host/directory.h"
#include "host/file.h"
#include "host/process.h"
#include "run/usage_texts.h"

namespace {

constexpr const char* kStarterName = "/menu-utf8.dat";

// The variable's value when it is an absolute path; a relative one would name a place that
// changes with the working directory.
const char* absolute_variable(const char* name) {
    const char* value = std::getenv(name);
    // An empty value counts as unset too: its first character is the closing NUL, not a slash.
    return value && value[0] == '/' ? value : nullptr;
}

bool exists(const std::string& path) {
    FileStatus status;
    return file_status(path.c_str(), status);
}

// The whole file, or false with errno set.
bool read_whole(const std::string& path, std::string& bytes) {
    const Descriptor fd = open_to_read(path.c_str());
    if (!fd.is_open()) return false;
    char buffer[8192];
    for (std::ptrdiff_t n; (n = read_some(fd.get(), buffer, sizeof buffer)) != 0;) {
        if (n < 0) return false;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

void report_failure(const std::string& path, int error) {
    write_message(path, file_failure_reason(path.c_str(), error));
}

}  // namespace

std::string default_menu_path() {
    if (const char* config = absolute_variable("XDG_CONFIG_HOME"))
        return std::string(config) + "/zel/menu.dat";
    if (const char* home = absolute_variable("HOME"))
        return std::string(home) + "/.config/zel/menu.dat";
    return "";
}

std::string default_menu_or_exit() {
    std::string path = default_menu_path();
    if (!path.empty() && exists(path)) return path;
    if (path.empty())
        report_no_menu_file();
    else
        report_no_default_menu(path);
    dos_exit(255);
}

std::string starter_menu_path() {
    const std::string beside = executable_directory() + "/share/zel" + kStarterName;
    // The installed path is returned unchecked; if nothing is there, start_menu_from reports it
    // when the read fails.
    return exists(beside) ? beside : std::string(ZEL_DATA_DIR) + kStarterName;
}

int start_menu_from(const std::string& starter, const std::string& menu) {
    if (exists(menu)) {
        report_menu_already_there(menu);
        return 255;
    }
    std::string bytes;
    if (!read_whole(starter, bytes)) {
        report_failure(starter, errno);
        return 255;
    }
    // /home/u/.config/zel/menu.dat gives /home/u/.config/zel; /menu.dat gives an empty name, and
    // the root needs no making.
    const std::string directory = menu.substr(0, menu.rfind('/'));
    // A directory made for the user's settings is the user's alone.
    if (!directory.empty() && !make_directories(directory, 0700)) {
        report_failure(directory, errno);
        return 255;
    }
    Descriptor fd = create_new(menu.c_str());
    if (!fd.is_open()) {
        // Another process can create the file after the check at the top, so EEXIST gets that
        // check's message.
        if (errno == EEXIST)
            report_menu_already_there(menu);
        else
            report_failure(menu, errno);
        return 255;
    }
    // The close counts as part of the write, because some file systems report a failed write only
    // then. errno is kept first, since remove_file may change it.
    if (!write_all(fd.get(), bytes.data(), bytes.size()) || !fd.close()) {
        const int error = errno;
        remove_file(menu.c_str());
        report_failure(menu, error);
        return 255;
    }
    report_menu_started(menu);
    return 0;
}

int init_default_menu() {
    const std::string menu = default_menu_path();
    if (menu.empty()) {
        report_no_place_for_menu();
        return 255;
    }
    return start_menu_from(starter_menu_path(), menu);
}
