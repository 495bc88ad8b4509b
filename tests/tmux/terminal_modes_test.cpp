// The menu's terminal modes on a real terminal, whenever zel gets the terminal: keys typed while
// it starts act as typed, and a start in the background or a continue finds the terminal cooked
// and echoing, and takes it all the same.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "tmux/tmux_harness.h"

namespace {

const std::string kMenu = "#Modes\r\nA echo a\r\nB echo b\r\nC echo c\r\n";

// A caller's script that starts zel after `before` (shell commands), with the arguments given.
std::string caller(const std::string& before, const std::string& start) {
    return "#!/bin/sh\n" + before + "\n" + start + "\n";
}

class TerminalModes : public testing::TestWithParam<std::string> {
  protected:
    // zel on kMenu, started by the pane itself or, with `script`, by that caller's script.
    std::unique_ptr<TmuxSession> start(const std::string& script = "") {
        TmuxOptions options = TmuxOptions::with_term(GetParam());
        options.start = false;
        options.dir = dir_.dir();
        if (!script.empty()) {
            write_file(dir_.path("caller.sh"), script);
            chmod(dir_.path("caller.sh").c_str(), 0755);
            options.binary = dir_.path("caller.sh");
        }
        write_file(dir_.path("menu.dat"), kMenu);
        auto zel = std::make_unique<TmuxSession>(std::vector<std::string>{"menu.dat"}, options);
        zel->start();
        return zel;
    }

    // The pane's tty settings as zel left them: echoing and cooking, or keys one by one unseen.
    static bool cooking(const TmuxSession& zel) {
        const int fd =
            open(zel.display("#{pane_tty}").c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios modes{};
        const bool read = fd >= 0 && tcgetattr(fd, &modes) == 0;
        if (fd >= 0) close(fd);
        return !read || (modes.c_lflag & (ECHO | ICANON)) != 0;
    }

    static testing::AssertionResult takes_the_terminal(const TmuxSession& zel) {
        for (int waited = 0; waited < TmuxSession::kDefaultWaitMs; waited += 20) {
            if (!cooking(zel)) return testing::AssertionSuccess();
            usleep(20 * 1000);
        }
        return testing::AssertionFailure() << "the terminal still echoes and cooks";
    }

    // The menu acts on a mouse report and keys: the pointer placed, a wheel notch down to B, a
    // Ctrl-J (the PC-98 down key, never an Enter once zel has the terminal) to C, Enter. Nothing
    // of it is echoed.
    static void expect_every_key_and_report_acts(TmuxSession& zel) {
        ASSERT_TRUE(zel.wait_for(" 3:C"));
        zel.send_mouse_report("\x1b[<35;10;10M");
        zel.send_mouse_report("\x1b[<65;10;10M");
        zel.send_keys({"C-j"});
        ASSERT_TRUE(zel.wait_quiet());
        EXPECT_EQ(zel.screen_text().find("^["), std::string::npos) << zel.screen_text();
        zel.send_keys({"Enter"});
        ASSERT_TRUE(zel.wait_exit());
        EXPECT_EQ(zel.standard_output(), "0/3 C echo c  \n");
        EXPECT_EQ(zel.status(), 3);
    }

    ScratchDir dir_;
};

// Typed ahead, Enter has been cooked into a line end; it still chooses, and the Down before it
// still moves. A start on its own races the keys; one after a pause gets them all cooked.
TEST_P(TerminalModes, KeysTypedWhileZelStartsActAsTyped) {
    struct Start {
        const char* name;
        std::string script;
        int runs;
    } starts[] = {
        {"at the same moment", "", 4},
        {"after a pause", caller("sleep 0.3", "exec " + std::string(ZEL_BINARY) + " \"$@\""), 1},
    };
    for (const Start& way : starts) {
        for (int run = 0; run < way.runs; ++run) {
            SCOPED_TRACE(std::string(way.name) + ", run " + std::to_string(run));
            auto zel = start(way.script);
            zel->type_ahead({"Down", "Enter"});
            ASSERT_TRUE(zel->wait_exit());
            EXPECT_EQ(zel->standard_output(), "0/2 B echo b  \n");
            EXPECT_EQ(zel->status(), 2);
        }
    }
}

// A job-control shell's fg that comes late: zel, started in the background, stops as it takes
// the terminal, and takes it once it is in the foreground.
TEST_P(TerminalModes, AStartInTheBackgroundTakesTheTerminalAtALateFg) {
    auto zel =
        start(caller("set -m", std::string(ZEL_BINARY) + " \"$@\" & sleep 0.5; fg %1 >/dev/null"));
    ASSERT_TRUE(takes_the_terminal(*zel));
    expect_every_key_and_report_acts(*zel);
}

// Settings changed behind zel's back (a shell that put its own back) are taken again at the next
// continue.
TEST_P(TerminalModes, AContinueTakesBackSettingsThatWereChanged) {
    auto zel = start();
    ASSERT_TRUE(zel->wait_for(" 3:C"));
    ASSERT_FALSE(cooking(*zel));
    const int fd = open(zel->display("#{pane_tty}").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    termios modes{};
    ASSERT_EQ(tcgetattr(fd, &modes), 0);
    modes.c_lflag |= ECHO | ICANON;
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &modes), 0);
    close(fd);
    zel->signal(SIGCONT);
    ASSERT_TRUE(takes_the_terminal(*zel));
    expect_every_key_and_report_acts(*zel);
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalModes, testing::ValuesIn(kTerminalTypes),
                         terminal_name);

}  // namespace
