// Rewrites one data file once through the real rewrite (copy with the change, sync, rename,
// reload) and prints the seconds it took, the seconds of one more load alone (what the reload
// costs in it) and the process's peak memory in kilobytes.
//
//   rewrite_driver FILE remove|add|copy
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "edit/rewrite.h"
#include "menu/model.h"
#include "menu/read_data.h"
#include "testing/headless.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rewrite_driver FILE remove|add|copy\n");
        return 2;
    }
    HeadlessConsole console;
    Menu menu;
    std::snprintf(menu.content.data_file, sizeof menu.content.data_file, "%s", argv[1]);
    clear_for_reload(menu.content, menu.options);
    if (read_data(menu.content, menu.options, menu.content.data_file) == DataFile::missing)
        return 1;
    // The middle parent's first child: the copy loop runs through half the file before the
    // change and half after it.
    menu.cursor.lev = menu.content.entry_count[0] / 2 + 1;
    menu.cursor.i = 1;
    Rewrite change = std::strcmp(argv[2], "add") == 0    ? Rewrite::add
                     : std::strcmp(argv[2], "copy") == 0 ? Rewrite::copy_to_end
                                                         : Rewrite::remove;
    auto start = std::chrono::steady_clock::now();
    bool ok = rewrite_data(menu, change, "/new echo new\n", {"first\n", "second\n"}) ==
              RewriteResult::done;
    auto done = std::chrono::steady_clock::now();
    clear_for_reload(menu.content, menu.options);
    read_data(menu.content, menu.options, menu.content.data_file);
    auto loaded = std::chrono::steady_clock::now();
    auto seconds = [](auto from, auto to) {
        return std::chrono::duration<double>(to - from).count();
    };
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s %.3f %.3f %ld\n", ok ? "ok" : "failed", seconds(start, done),
                seconds(done, loaded), usage.ru_maxrss);
    return ok ? 0 : 1;
}
