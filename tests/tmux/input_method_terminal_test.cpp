// The desktop's input method on a real terminal, with stand-in controllers and a stand-in session
// bus on PATH that record their calls and keep a state or an engine: switched off while the menu
// runs, switched by the field editor, given back at the end and after a signal from outside,
// never reached without a graphical session, shared by two zels on IBus, never started again
// once gone, and switched by fcitx only in zel's own window.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "desktop/fep_stand_in.h"
#include "support/test_support.h"
#include "tmux/tmux_harness.h"

namespace {

const char* kMenu = "#Input methods\r\nA echo a\r\nB echo b\r\n";

std::string trimmed_line(const char* line) {
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

class InputMethodOnTerminal : public testing::Test {
  protected:
    // A controller whose framework runs: its name is owned on the stand-in bus.
    void controller(const std::string& name, const std::string& script) {
        write_file(dir_.path(name), script);
        chmod(dir_.path(name).c_str(), 0755);
        owners_ += std::string(bus_name_of(name)) + "\n";
    }
    // The stand-in ibus, on the engine `in_use`, with the user's configuration and engines.
    void ibus(const std::string& in_use) {
        controller("ibus", kIbusStandIn);
        write_file(dir_.path("engine"), in_use + "\n");
        write_file(dir_.path("config"), kIbusConfig);
        write_file(dir_.path("engines"), kIbusEngines);
    }
    // zel in the scratch directory with the controllers placed there, that directory first on
    // PATH, and `session` added to the environment.
    std::unique_ptr<TmuxSession> start(const std::vector<std::string>& session,
                                       const std::string& data_file = "menu.dat",
                                       TmuxOptions::Output output = TmuxOptions::Output::file) {
        TmuxOptions options;
        options.start = false;
        options.output = output;
        options.dir = dir_.dir();
        options.environment = session;
        options.environment.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + dir_.path("bus"));
        // The terminal names its window, which has the focus; the holders' record is kept in the
        // scratch directory.
        options.environment.push_back("WINDOWID=4242");
        options.environment.push_back("XDG_RUNTIME_DIR=" + dir_.dir());
        for (const auto& [name, text] :
             {std::pair{"dbus-send", &kBusStandIn}, std::pair{"xdotool", &kFocusStandIn}}) {
            write_file(dir_.path(name), *text);
            chmod(dir_.path(name).c_str(), 0755);
        }
        if (access(dir_.path("focus").c_str(), F_OK) != 0) write_file(dir_.path("focus"), "4242\n");
        write_file(dir_.path("owners"), owners_);
        const char* path = std::getenv("PATH");
        options.environment.push_back("PATH=" + dir_.dir() + ":" + (path ? path : "/usr/bin:/bin"));
        // Written once: a zel already running on it would take a new one as changed.
        if (access(dir_.path("menu.dat").c_str(), F_OK) != 0)
            write_file(dir_.path("menu.dat"), kMenu);
        auto zel = std::make_unique<TmuxSession>(std::vector<std::string>{data_file}, options);
        zel->start();
        return zel;
    }
    std::string state() const { return read_file(dir_.path("state")); }
    std::string engine() const { return read_file(dir_.path("engine")); }
    std::string calls() const { return read_file(dir_.path("calls")); }
    // The input method is switched beside the menu: waits, boundedly, for `file` to read `text`.
    std::string eventually(const std::string& file, const std::string& text) const {
        for (int waited = 0;
             read_file(dir_.path(file)) != text && waited < TmuxSession::kDefaultWaitMs;
             waited += 20)
            usleep(20 * 1000);
        return read_file(dir_.path(file));
    }

    // Waits, boundedly, until the record of the zels holding IBus's engine lists `count`.
    bool eventually_holding(int count) const {
        for (int waited = 0; waited < TmuxSession::kDefaultWaitMs; waited += 20) {
            int holders = 0;
            for (const auto& entry : std::filesystem::directory_iterator(dir_.dir())) {
                if (!entry.path().filename().string().starts_with("zel-ibus-")) continue;
                std::string record = read_file(entry.path().string());
                for (std::size_t at = 0; (at = record.find("holder ", at)) != std::string::npos;
                     ++at)
                    ++holders;
            }
            if (holders == count) return true;
            usleep(20 * 1000);
        }
        return false;
    }

    ScratchDir dir_;
    std::string owners_;
};

TEST_F(InputMethodOnTerminal, IsOffWhileTheMenuRunsAndGivenBackAtTheEnd) {
    controller("fcitx5-remote", kControllerStandIn);
    write_file(dir_.path("state"), "2\n");
    auto zel = start({"DISPLAY=:99", "WAYLAND_DISPLAY="});
    ASSERT_TRUE(zel->wait_for("Input methods"));
    EXPECT_EQ(eventually("state", "1\n"), "1\n") << "switched off at start-up";
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_exit());
    EXPECT_EQ(zel->standard_output(), "0/1 A echo a  \n");
    EXPECT_EQ(zel->status(), 1);
    EXPECT_EQ(state(), "2\n") << "given back";
    EXPECT_EQ(calls(), "\n\n-c\n\n\n-o\n\n");
}

TEST_F(InputMethodOnTerminal, IsGivenBackWhenTheDataFileCannotBeRead) {
    controller("fcitx5-remote", kControllerStandIn);
    write_file(dir_.path("state"), "2\n");
    auto zel = start({"DISPLAY=:99"}, "missing.dat");
    ASSERT_TRUE(zel->wait_exit());
    EXPECT_EQ(zel->status(), 255);
    EXPECT_EQ(state(), "2\n");
    EXPECT_EQ(calls(), "\n\n-c\n\n\n-o\n\n");
}

TEST_F(InputMethodOnTerminal, IsNotReachedWithoutAGraphicalSession) {
    controller("fcitx5-remote", kControllerStandIn);
    ibus("mozc-jp");
    write_file(dir_.path("state"), "2\n");
    auto zel = start({"DISPLAY=", "WAYLAND_DISPLAY="});
    ASSERT_TRUE(zel->wait_for("Input methods"));
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_exit());
    EXPECT_EQ(zel->status(), 1);
    EXPECT_EQ(state(), "2\n");
    EXPECT_EQ(engine(), "mozc-jp\n");
    EXPECT_EQ(calls(), "") << "no controller was run";
}

TEST_F(InputMethodOnTerminal, IbusIsOnALayoutWhileTheMenuRunsAndGivenBackAtTheEnd) {
    ibus("mozc-jp");
    auto zel = start({"WAYLAND_DISPLAY=wayland-0", "DISPLAY="});
    ASSERT_TRUE(zel->wait_for("Input methods"));
    EXPECT_EQ(eventually("engine", "xkb:jp::jpn\n"), "xkb:jp::jpn\n")
        << "the user's preloaded layout";
    zel->send_keys({"Down", "Enter"});
    ASSERT_TRUE(zel->wait_exit());
    EXPECT_EQ(zel->standard_output(), "0/2 B echo b  \n");
    EXPECT_EQ(zel->status(), 2);
    EXPECT_EQ(engine(), "mozc-jp\n") << "given back";
    EXPECT_EQ(calls(),
              "engine\nengine\nread-config\nengine xkb:jp::jpn\nengine\nengine\nengine mozc-jp\n"
              "engine\n");
}

// The middle button switches between the engine zel started with and the layout; the end of the
// edit leaves the layout, and the end of the run gives the engine back.
TEST_F(InputMethodOnTerminal, TheFieldEditorSwitchesIbusBetweenTheTwoEngines) {
    ibus("mozc-jp");
    auto zel = start({"DISPLAY=:99"});
    ASSERT_TRUE(zel->wait_for("Input methods"));
    zel->mouse_button(35, true);  // the first report only places the pointer
    ASSERT_TRUE(zel->wait_quiet());
    zel->right_hold(2);
    ASSERT_TRUE(zel->wait_for(utf8(u8"項目の編集")));
    for (const char* expected : {"mozc-jp\n", "xkb:jp::jpn\n", "mozc-jp\n"}) {
        zel->mouse_click(1);
        EXPECT_EQ(eventually("engine", expected), expected);
    }
    zel->send_keys({"Enter"});  // the edit ends
    ASSERT_TRUE(zel->wait_for(utf8(u8"ﾃﾞｰﾀ：A echo a")));
    EXPECT_EQ(eventually("engine", "xkb:jp::jpn\n"), "xkb:jp::jpn\n");
    zel->send_text("n");
    ASSERT_TRUE(zel->wait_for("Input methods"));
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_exit());
    EXPECT_EQ(zel->status(), 2) << "the edit leaves the cursor one item up, on B";
    EXPECT_EQ(engine(), "mozc-jp\n");
}

// Ctrl-C and Esc leave the menu through the normal end of the run: the input method is given
// back as at a choice.
TEST_F(InputMethodOnTerminal, IsGivenBackAfterCtrlCAndEsc) {
    struct Row {
        const char* key;
        bool fcitx;
    } rows[] = {{"C-c", false}, {"Escape", false}, {"C-c", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key) + (row.fcitx ? " fcitx5" : " ibus"));
        unlink(dir_.path("calls").c_str());
        unlink(dir_.path("fcitx5-remote").c_str());
        owners_.clear();
        if (row.fcitx) controller("fcitx5-remote", kControllerStandIn);
        write_file(dir_.path("state"), "2\n");
        ibus("mozc-jp");
        // The session names its framework, as desktops do: the search makes one call fewer
        // per framework not named, each within the bound of the search on a loaded machine.
        auto zel =
            start({"DISPLAY=:99", row.fcitx ? "XMODIFIERS=@im=fcitx" : "XMODIFIERS=@im=ibus"});
        ASSERT_TRUE(zel->wait_for("Input methods"));
        const char* off = row.fcitx ? "1\n" : "xkb:jp::jpn\n";
        EXPECT_EQ(eventually(row.fcitx ? "state" : "engine", off), off);
        zel->send_keys({row.key});
        ASSERT_TRUE(zel->wait_exit());
        EXPECT_EQ(zel->status(), 130);
        EXPECT_EQ(zel->standard_output(), "");
        EXPECT_EQ(state(), "2\n");
        EXPECT_EQ(engine(), "mozc-jp\n");
    }
}

// SIGHUP (a closed terminal window), SIGTERM, SIGINT and every other signal whose default ends a
// program end the run through the way out of Ctrl-C, with the status of that signal: IBus gets
// its engine back, whether zel switched it off at start-up or on in the field editor, and gets it
// before the terminal is given back (its last switch still sees the menu's tty settings, keys
// one by one).
TEST_F(InputMethodOnTerminal, IsGivenBackAfterASignalFromOutside) {
    const std::string recording = "echo \"$*\" >> \"$here/calls\"\n";
    std::string noting_tty = kIbusStandIn;
    noting_tty.insert(noting_tty.find(recording),
                      "[ -n \"$2\" ] && case $(stty -a </dev/tty) in *-icanon*) echo -icanon ;; "
                      "*) echo icanon ;; esac > \"$here/tty-at-switch\"\n");
    struct Row {
        bool in_field_editor;
        const char* start;
        const char* switched;
    } rows[] = {{false, "mozc-jp\n", "xkb:jp::jpn\n"}, {true, "xkb:jp::jpn\n", "mozc-jp\n"}};
    for (const Row& row : rows) {
        for (int signal_number : {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGUSR1, SIGPIPE}) {
            SCOPED_TRACE(std::to_string(signal_number) + " " + row.start);
            unlink(dir_.path("calls").c_str());
            ibus(trimmed_line(row.start));
            write_file(dir_.path("ibus"), noting_tty);
            auto zel = start({"DISPLAY=:99", "XMODIFIERS=@im=ibus"});
            ASSERT_TRUE(zel->wait_for("Input methods"));
            if (row.in_field_editor) {
                zel->mouse_button(35, true);  // the first report only places the pointer
                ASSERT_TRUE(zel->wait_quiet());
                zel->right_hold(2);
                ASSERT_TRUE(zel->wait_for(utf8(u8"項目の編集")));
                zel->mouse_click(1);
            }
            EXPECT_EQ(eventually("engine", row.switched), row.switched);
            zel->signal(signal_number);
            ASSERT_TRUE(zel->wait_exit());
            EXPECT_EQ(zel->status(), 128 + signal_number);
            EXPECT_EQ(zel->standard_output(), "");
            EXPECT_EQ(engine(), row.start);
            EXPECT_EQ(read_file(dir_.path("tty-at-switch")), "-icanon\n");
        }
    }
}

// Two zels in two terminals of one IBus session: the engine stays on the layout while either
// menu is up, and the last one out gives back what the first found, in both orders and when
// the first is killed before it could give back.
TEST_F(InputMethodOnTerminal, TwoZelsShareIbussEngine) {
    struct Row {
        const char* why;
        bool first_leaves_first;
        bool first_killed;
    } rows[] = {{"the first in leaves first", true, false},
                {"the second in leaves first", false, false},
                {"the first in is killed", true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        ibus("mozc-jp");
        auto first = start({"DISPLAY=:99", "XMODIFIERS=@im=ibus"});
        ASSERT_TRUE(first->wait_for("Input methods"));
        ASSERT_EQ(eventually("engine", "xkb:jp::jpn\n"), "xkb:jp::jpn\n");
        auto second = start({"DISPLAY=:99", "XMODIFIERS=@im=ibus"});
        ASSERT_TRUE(second->wait_for("Input methods"));
        ASSERT_TRUE(eventually_holding(2)) << "the second zel holds the engine too";
        TmuxSession& leaving = row.first_leaves_first ? *first : *second;
        TmuxSession& staying = row.first_leaves_first ? *second : *first;
        if (row.first_killed)
            leaving.signal(SIGKILL);
        else
            leaving.send_keys({"Enter"});
        ASSERT_TRUE(leaving.wait_exit());
        EXPECT_EQ(engine(), "xkb:jp::jpn\n") << "a menu is still up";
        staying.send_keys({"Enter"});
        ASSERT_TRUE(staying.wait_exit());
        EXPECT_EQ(staying.status(), 1);
        EXPECT_EQ(engine(), "mozc-jp\n");
    }
}

// The everyday SIGPIPE: the chosen line is written to a reader that has gone. The input method
// is given back before zel ends as SIGPIPE ends a program, and nothing is said.
TEST_F(InputMethodOnTerminal, IsGivenBackWhenTheReaderOfTheLineHasGone) {
    ibus("mozc-jp");
    auto zel =
        start({"DISPLAY=:99", "XMODIFIERS=@im=ibus"}, "menu.dat", TmuxOptions::Output::closed_pipe);
    ASSERT_TRUE(zel->wait_for("Input methods"));
    EXPECT_EQ(eventually("engine", "xkb:jp::jpn\n"), "xkb:jp::jpn\n");
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_exit());
    EXPECT_EQ(zel->status(), 128 + SIGPIPE);
    EXPECT_EQ(engine(), "mozc-jp\n");
    EXPECT_EQ(zel->standard_error(), "");
}

// Stopped, zel leaves the user at the shell with the input method as it was found; continued,
// it switches it off again, and the first key is a menu key. A second Ctrl-Z typed while the
// input method is being given back (a slow controller) is the same stop.
TEST_F(InputMethodOnTerminal, IsGivenBackWhileStoppedAndSwitchedOffAgainOnContinue) {
    enum class Stop { ctrl_z, sigtstp, ctrl_z_twice };
    for (Stop stop : {Stop::ctrl_z, Stop::sigtstp, Stop::ctrl_z_twice}) {
        SCOPED_TRACE(static_cast<int>(stop));
        unlink(dir_.path("calls").c_str());
        unlink(dir_.path("hold").c_str());
        ibus("mozc-jp");
        auto zel = start({"DISPLAY=:99", "XMODIFIERS=@im=ibus"});
        ASSERT_TRUE(zel->wait_for("Input methods"));
        EXPECT_EQ(eventually("engine", "xkb:jp::jpn\n"), "xkb:jp::jpn\n");
        if (stop == Stop::sigtstp) {
            zel->signal(SIGTSTP);
        } else if (stop == Stop::ctrl_z) {
            zel->send_keys({"C-z"});
        } else {
            // Each call of the controller now lasts its whole bound before it is killed.
            write_file(dir_.path("hold"), "");
            zel->send_keys({"C-z"});
            zel->send_keys({"C-z"});
        }
        ASSERT_TRUE(zel->wait_stopped());
        if (stop != Stop::ctrl_z_twice) {
            EXPECT_EQ(engine(), "mozc-jp\n") << "given back";
        }
        unlink(dir_.path("hold").c_str());
        zel->resume();
        EXPECT_EQ(eventually("engine", "xkb:jp::jpn\n"), "xkb:jp::jpn\n") << "off again";
        zel->send_keys({"Down", "Enter"});
        ASSERT_TRUE(zel->wait_exit());
        EXPECT_EQ(zel->standard_output(), "0/2 B echo b  \n");
        EXPECT_EQ(zel->status(), 2);
        EXPECT_EQ(engine(), "mozc-jp\n");
    }
}

// A framework that goes away while the menu is up is given nothing at the end, on a choice or
// after a signal: no call that would make the bus start it again.
TEST_F(InputMethodOnTerminal, AFrameworkThatWentAwayIsNotStartedAgain) {
    for (int signal_number : {0, SIGTERM}) {
        SCOPED_TRACE(signal_number);
        owners_.clear();
        controller("fcitx5-remote", kControllerStandIn);
        write_file(dir_.path("state"), "2\n");
        unlink(dir_.path("activations").c_str());
        unlink(dir_.path("calls").c_str());
        auto zel = start({"DISPLAY=:99", "XMODIFIERS=@im=fcitx"});
        ASSERT_TRUE(zel->wait_for("Input methods"));
        // Found, read, switched off and read back: the start-up's calls are over.
        ASSERT_EQ(eventually("calls", "\n\n-c\n\n"), "\n\n-c\n\n");
        write_file(dir_.path("owners"), "");  // fcitx5 has ended
        write_file(dir_.path("calls"), "");
        if (signal_number)
            zel->signal(signal_number);
        else
            zel->send_keys({"Enter"});
        ASSERT_TRUE(zel->wait_exit());
        EXPECT_EQ(calls(), "");
        EXPECT_EQ(read_file(dir_.path("activations")), "") << "nothing started";
    }
}

// fcitx keeps a state per window: with the focus moved to another window before SIGTERM, that
// window is left as it is (zel cannot reach its own window's state then); started while another
// window has the focus, zel switches that one not at all, and its own at the first key there.
TEST_F(InputMethodOnTerminal, FcitxIsSwitchedOnlyInZelsOwnWindow) {
    controller("fcitx5-remote", kControllerStandIn);
    const std::string other = dir_.path("state-77");

    write_file(dir_.path("state"), "2\n");
    write_file(other, "1\n");
    write_file(dir_.path("focus"), "4242\n");
    auto moved = start({"DISPLAY=:99", "XMODIFIERS=@im=fcitx"});
    ASSERT_TRUE(moved->wait_for("Input methods"));
    ASSERT_EQ(eventually("calls", "\n\n-c\n\n"), "\n\n-c\n\n") << "off, and read back";
    write_file(dir_.path("focus"), "77\n");
    moved->signal(SIGTERM);
    ASSERT_TRUE(moved->wait_exit());
    EXPECT_EQ(read_file(other), "1\n") << "the focused window is not zel's";

    write_file(dir_.path("state"), "2\n");
    write_file(other, "2\n");
    auto started_elsewhere = start({"DISPLAY=:99", "XMODIFIERS=@im=fcitx"});
    ASSERT_TRUE(started_elsewhere->wait_for("Input methods"));
    ASSERT_TRUE(started_elsewhere->wait_quiet());
    EXPECT_EQ(read_file(other), "2\n");
    EXPECT_EQ(read_file(dir_.path("state")), "2\n");
    write_file(dir_.path("focus"), "4242\n");
    started_elsewhere->send_keys({"Down"});
    EXPECT_EQ(eventually("state", "1\n"), "1\n") << "switched at the first key in its window";
    started_elsewhere->send_keys({"Enter"});
    ASSERT_TRUE(started_elsewhere->wait_exit());
    EXPECT_EQ(started_elsewhere->status(), 2);
    EXPECT_EQ(read_file(dir_.path("state")), "2\n") << "given back";
    EXPECT_EQ(read_file(other), "2\n");
}

TEST_F(InputMethodOnTerminal, Fcitx5ComesBeforeIbus) {
    controller("fcitx5-remote", kControllerStandIn);
    write_file(dir_.path("state"), "2\n");
    ibus("mozc-jp");
    auto zel = start({"DISPLAY=:99"});
    ASSERT_TRUE(zel->wait_for("Input methods"));
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_exit());
    EXPECT_EQ(state(), "2\n");
    EXPECT_EQ(engine(), "mozc-jp\n");
    EXPECT_EQ(calls(), "\n\n-c\n\n\n-o\n\n") << "fcitx5-remote's calls only";
}

TEST_F(InputMethodOnTerminal, AHangingIbusIsKilledAndTheMenuRunsWithout) {
    controller("ibus", "#!/bin/sh\necho $$ > '" + dir_.path("pid") + "'\nexec sleep 30\n");
    auto zel = start({"DISPLAY=:99"});
    ASSERT_TRUE(zel->wait_for("Input methods"));
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_exit());
    EXPECT_EQ(zel->standard_output(), "0/1 A echo a  \n");
    EXPECT_EQ(zel->status(), 1);
    pid_t pid = std::stoi(read_file(dir_.path("pid")));
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH) << "killed with zel's answer";
}

}  // namespace
