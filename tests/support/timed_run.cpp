/*
 * Runs the main loop on a freshly written data file with a headless console, then gathers exit
 * status, standard output, the file's final bytes and the screen rows into one RunResult. The
 * script gets the console before the loop starts, so its steps are in place when the loop first
 * waits. Both ways out of the loop by exception end here, and the results are read only after
 * standard output is back.
 */
#include "support/timed_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "edit/edit_commands.h"
#include "input/mymouse.h"
#include "menu/model.h"
#include "menu/read_data.h"
#include "run/main_loop.h"
#include "support/test_support.h"

namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Standard output into a file while it lives.
class OutputTo {
  public:
    explicit OutputTo(const std::string& path) {
        // Text already buffered belongs to the old output, so it leaves before the descriptor
        // changes.
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        dup2(fd, STDOUT_FILENO);
        close(fd);
    }
    ~OutputTo() {
        // What stdio still holds belongs to the file, so it is flushed while descriptor 1 still
        // points there.
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }

  private:
    int saved_;
};

}  // namespace

RunResult run_with_timing(const std::string& path, const std::string& bytes,
                          const InputScript& script, Timing timing, const std::string& out_path) {
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << bytes;
    }
    Menu menu;
    std::strcpy(menu.content.data_file, path.c_str());
    std::strcpy(menu.options.command_line_file, path.c_str());
    // Keeps the trailing slash: "/tmp/a/x" gives "/tmp/a/". With no slash, npos + 1 wraps to 0 and
    // dir is empty.
    const std::string dir = path.substr(0, path.rfind('/') + 1);
    std::strcpy(menu.options.chain_dir, dir.c_str());
    menu.options.mouse_step_x = menu.options.mouse_step_y = 20;
    RunResult result;
    HeadlessConsole console;
    console.gap = timing.gap;
    console.whole_reads = timing.whole_reads;
    console.with_mouse();
    init_Mouse();
    install_edit_commands();
    if (read_data(menu.content, menu.options, menu.content.data_file) == DataFile::loaded) {
        script(console);
        // Its destructor runs at the end of this block, so the output is flushed and restored
        // before out_path is read below.
        OutputTo output(out_path);
        try {
            main_loop(menu);
        } catch (const ProgramExit& exit) {
            result.status = exit.status;
        } catch (const ScriptRanDry&) {
        }
    }
    result.out = contents(out_path);
    result.file = contents(path);
    for (int y = 1; y <= console_screen().rows && y <= 25; ++y)
        result.screen.push_back(console.row_text(y));
    return result;
}

namespace {

// Control bytes but the line end as \xNN, so that the text prints whole.
std::string printable(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        // The high digit comes first: 1Bh becomes \x1b. Bytes from 20h up pass unchanged, so
        // multibyte text survives.
        if (b < 0x20 && b != '\n') {
            text += {'\\', 'x', digits[b >> 4], digits[b & 15]};
        } else {
            text += static_cast<char>(b);
        }
    }
    return text;
}

}  // namespace

std::string describe(const RunResult& result) {
    std::string text = "status " + std::to_string(result.status) + ", output \"" +
                       printable(result.out) + "\"\nfile:\n" + printable(result.file) + "screen:\n";
    for (const std::string& row : result.screen) text += printable(row) + "\n";
    return text;
}
