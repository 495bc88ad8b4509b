// The desktop's input method behind the MS-KANJI style interface, with stand-in controllers on
// PATH that record their calls and keep a state or an engine: start-up, the end of the run, the
// field editor's toggles, the engines IBus is switched between, and controllers that are
// missing, fail or hang.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "edit/edit_commands.h"
#include "input/fep.h"
#include "input/fep_drivers.h"
#include "input/fep_stand_in.h"
#include "input/mymouse.h"
#include "machine/host_input_method.h"
#include "menu/model.h"
#include "menu/read_data.h"
#include "support/test_support.h"

namespace {

// The monotonic clock does not jump when the system time is set, so differences are real waiting
// time.
double seconds_now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

class FepHostTest : public FepTest {
  protected:
    void SetUp() override {
        FepTest::SetUp();
        // Copied into a string at once, since the setenv below may invalidate the pointer getenv
        // returned.
        const char* path = getenv("PATH");
        saved_path_ = path ? path : "";
        setenv("PATH", (dir_.dir() + ":" + saved_path_).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", saved_path_.c_str(), 1);
        FepTest::TearDown();
    }
    // Writing the same name again replaces the script, which lets a test change a controller's
    // behavior after it has been found.
    void controller(const std::string& name, const std::string& script) {
        write_file(dir_.path(name), script);
        chmod(dir_.path(name).c_str(), 0755);
    }
    void state(const std::string& s) { write_file(dir_.path("state"), s + "\n"); }
    std::string state() { return read_file(dir_.path("state")); }
    void engine(const std::string& name) { write_file(dir_.path("engine"), name + "\n"); }
    std::string engine() { return read_file(dir_.path("engine")); }
    // The stand-in ibus with the engine in use and what read-config and list-engine print
    // (nullptr: they fail).
    void ibus(const std::string& in_use, const char* config = kIbusConfig,
              const char* engines = kIbusEngines) {
        controller("ibus", kIbusStandIn);
        engine(in_use);
        for (auto [name, text] : {std::pair{"config", config}, std::pair{"engines", engines}}) {
            // Removed first, so that a nullptr really leaves no file when an earlier row had
            // written one.
            unlink(dir_.path(name).c_str());
            if (text) write_file(dir_.path(name), text);
        }
    }
    // Reading empties the log, so each expectation covers only the calls since the previous one. A
    // call without arguments, the query, shows as an empty line.
    std::string calls() {
        std::string c = read_file(dir_.path("calls"));
        write_file(dir_.path("calls"), "");
        return c;
    }

    ScratchDir dir_;
    std::string saved_path_;
};

// State 2 is active and 1 inactive. Finding the controller costs one query; after that fep_init
// and fep_term each query first and then switch, with -c for off and -o for on. Kind 4 is the one
// detection gives for an MS$KANJI device.
TEST_F(FepHostTest, StartUpSwitchesAnActiveInputMethodOffAndTheEndGivesItBack) {
    controller("fcitx5-remote", kControllerStandIn);
    state("2");
    ASSERT_TRUE(install_host_input_method());
    EXPECT_EQ(calls(), "\n") << "one query to find it";
    EXPECT_EQ(fep_init(), 4);
    EXPECT_EQ(state(), "1\n");
    EXPECT_EQ(calls(), "\n-c\n");
    fep_term();
    EXPECT_EQ(state(), "2\n");
    EXPECT_EQ(calls(), "\n-o\n");
}

TEST_F(FepHostTest, AnInactiveInputMethodIsLeftAlone) {
    controller("fcitx5-remote", kControllerStandIn);
    state("1");
    ASSERT_TRUE(install_host_input_method());
    // Drops the query made while finding the controller, so the two empty lines below are one read
    // by fep_init and one by fep_term.
    calls();
    EXPECT_EQ(fep_init(), 4);
    fep_term();
    EXPECT_EQ(calls(), "\n\n") << "only reads";
    EXPECT_EQ(state(), "1\n");
}

// Every toggle asks for the state first and switches only if it differs, so the second
// fep_force_off logs a query and nothing else.
TEST_F(FepHostTest, TheFieldEditorsTogglesSwitchItOnAndOff) {
    controller("fcitx5-remote", kControllerStandIn);
    state("1");
    ASSERT_TRUE(install_host_input_method());
    fep_init();
    calls();
    fep_force_on();
    EXPECT_EQ(state(), "2\n");
    EXPECT_EQ(calls(), "\n-o\n");
    fep_force_off();
    EXPECT_EQ(state(), "1\n");
    EXPECT_EQ(calls(), "\n-c\n");
    fep_force_off();
    EXPECT_EQ(calls(), "\n") << "already off: read only";
    EXPECT_EQ(fep_get_mode(), 0);
    // Changed behind the program's back: fep_get_mode must ask the controller again rather than
    // remember the last switch.
    state("2");
    EXPECT_EQ(fep_get_mode(), 2);
}

// The item editor: the middle button switches the input method on inside the field editor, and
// the end of the edit leaves it off.
TEST_F(FepHostTest, EditLineLeavesItOff) {
    // Start-up has already turned state 2 into 1, so the log read afterwards starts from off. The
    // expected text is two queries, each followed by its switch.
    controller("fcitx5-remote", kControllerStandIn);
    state("2");
    ASSERT_TRUE(install_host_input_method());
    ASSERT_EQ(fep_init(), 4);
    calls();

    HeadlessConsole console;
    // The menu is a global, so whatever earlier tests left in it is cleared before the one-item
    // file is read.
    menu = Menu{};
    menu.m_c_x = menu.m_c_y = 20;
    std::string data = dir_.path("main.dat");
    write_file(data, "#title\r\nA cmd a\r\n");
    std::strcpy(menu.data_file, data.c_str());
    clear_for_reload();
    read_data(menu.data_file);
    menu.lev = 0;
    menu.i = 1;
    console.with_mouse();
    init_Mouse();
    console.move_to(10, 10).pause(200);
    // The button goes down and up before the Enter keys arrive, so the input method is switched on
    // while the edit is still running.
    console.press(4).pause(100).release(4).pause(100).keys("\r").keys("\r");
    edit_line();
    EXPECT_EQ(state(), "1\n");
    EXPECT_EQ(calls(), "\n-o\n\n-c\n") << "on by the button, off at the end";
}

// A run that ends right after start-up (a data file that cannot be read) gives an active input
// method back as it exits; one that was inactive is left alone.
TEST_F(FepHostTest, AnExitWithoutTheEndOfTheRunStillGivesItBack) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child must share the scratch directory
    controller("fcitx5-remote", kControllerStandIn);
    for (const char* start : {"2", "1"}) {
        SCOPED_TRACE(start);
        state(start);
        // Empties the log so that the comparison below sees only what the child process called.
        calls();
        // The child leaves through std::exit without calling fep_term, so the giving back has to
        // happen during exit. Its effects reach the parent through the scratch files. For state 2
        // the final -o has no query before it, unlike in fep_term; for state 1 there are only the
        // two queries.
        EXPECT_EXIT(
            {
                install_host_input_method();
                fep_init();
                std::exit(0);
            },
            testing::ExitedWithCode(0), "");
        EXPECT_EQ(state(), std::string(start) + "\n");
        EXPECT_EQ(calls(), start == std::string("2") ? "\n\n-c\n-o\n" : "\n\n");
    }
}

// Ctrl-C ends the run through exit with status 130, wherever zel has left the engine: switched
// off at start-up, or switched on in the field editor after a start on a layout.
TEST_F(FepHostTest, AnExitGivesIbusTheEngineItStartedWith) {
    GTEST_FLAG_SET(death_test_style, "fast");
    // In the first row fep_init leaves mozc-jp for a layout, and exit selects mozc-jp again. In
    // the second fep_init only reads, fep_force_on reads the configuration and selects mozc-jp,
    // and exit returns to the layout. The last call has no query before it in either row.
    struct Row {
        const char* start;
        bool on_in_editor;
        const char* calls;
    } rows[] = {
        {"mozc-jp", false, "engine\nengine\nread-config\nengine xkb:jp::jpn\nengine mozc-jp\n"},
        {"xkb:us::eng", true,
         "engine\nengine\nengine\nread-config\nengine mozc-jp\nengine xkb:us::eng\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.start);
        ibus(row.start);
        calls();
        EXPECT_EXIT(
            {
                install_host_input_method();
                fep_init();
                if (row.on_in_editor) fep_force_on();
                std::exit(130);
            },
            testing::ExitedWithCode(130), "");
        EXPECT_EQ(engine(), std::string(row.start) + "\n");
        EXPECT_EQ(calls(), row.calls);
    }
}

// The same script under the other program name; the scratch directory holds no fcitx5-remote here.
TEST_F(FepHostTest, Fcitx4IsTheFallback) {
    controller("fcitx-remote", kControllerStandIn);
    state("2");
    ASSERT_TRUE(install_host_input_method());
    EXPECT_EQ(fep_init(), 4);
    EXPECT_EQ(state(), "1\n");
}

// Child processes inherit descriptor 1, so the capture is made on the descriptor and not only on
// the C stream.
TEST_F(FepHostTest, TheControllersOutputNeverReachesStandardOutput) {
    controller("fcitx5-remote", kControllerStandIn);
    state("2");
    // Text still buffered from before would otherwise end up in the capture file.
    std::fflush(stdout);
    int saved = dup(1);
    std::string captured = dir_.path("stdout");
    std::FILE* out = std::fopen(captured.c_str(), "w");
    dup2(fileno(out), 1);
    bool installed = install_host_input_method();
    int kind = fep_init();
    fep_term();
    // Flushed before the descriptor goes back, so that anything the calls above printed lands in
    // the capture. The expectations wait until after the restore, which keeps their messages out
    // of the file.
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::fclose(out);
    EXPECT_TRUE(installed);
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(read_file(captured), "");
}

// The failing script prints a valid 2 but exits with 1, so the exit status counts as well as the
// text. For ibus the answer must be a single name.
TEST_F(FepHostTest, AControllerThatDoesNotAnswerMeansNoInputMethod) {
    struct Row {
        const char* why;
        const char* program;
        const char* script;  // nullptr: none on PATH
    } rows[] = {
        {"missing", "fcitx5-remote", nullptr},
        {"failing", "fcitx5-remote", "#!/bin/sh\necho 2\nexit 1\n"},
        {"answering nonsense", "fcitx5-remote", "#!/bin/sh\necho 'Not connected'\n"},
        {"answering out of range", "fcitx5-remote", "#!/bin/sh\necho 3\n"},
        {"ibus without an engine", "ibus", "#!/bin/sh\necho 'No engine is set.' >&2\nexit 1\n"},
        {"ibus answering two names", "ibus", "#!/bin/sh\necho 'mozc-jp xkb:jp::jpn'\n"},
    };
    setenv("PATH", dir_.dir().c_str(), 1);  // nothing else to find
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The base version only, since this class's own SetUp would save the shortened PATH as the
        // one to restore.
        FepTest::SetUp();
        for (const char* program : {"fcitx5-remote", "ibus"}) unlink(dir_.path(program).c_str());
        if (row.script) controller(row.program, row.script);
        EXPECT_FALSE(install_host_input_method());
        EXPECT_EQ(fep_init(), 0);
    }
}

// The second controller of the first row would answer, yet the search still fails: the first one
// has used up the time allowed for all of them together.
TEST_F(FepHostTest, AHangingControllerIsKilledAtTheBound) {
    struct Row {
        const char* hanging;
        const char* after;  // a controller that would answer, asked after it
    } rows[] = {{"fcitx5-remote", "fcitx-remote"}, {"ibus", nullptr}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hanging);
        FepTest::SetUp();
        for (const char* program : {"fcitx5-remote", "fcitx-remote", "ibus"})
            unlink(dir_.path(program).c_str());
        // The shell writes its own process id, and exec keeps that id for sleep, so the file names
        // the very process that must be killed.
        controller(row.hanging, "#!/bin/sh\necho $$ > '" + dir_.path("pid") + "'\nexec sleep 30\n");
        if (row.after) controller(row.after, kControllerStandIn);
        state("2");
        double start = seconds_now();
        EXPECT_FALSE(install_host_input_method()) << "the bound is for the whole search";
        // It gave up long before the controller would have ended (30 s).
        EXPECT_LT(seconds_now() - start, 5.0);
        EXPECT_EQ(fep_init(), 0);
        pid_t pid = std::stoi(read_file(dir_.path("pid")));
        // Signal 0 only tests whether the process exists. A killed child that nobody has waited
        // for still exists, so ESRCH shows that it was also reaped.
        EXPECT_EQ(kill(pid, 0), -1);
        EXPECT_EQ(errno, ESRCH) << "killed and reaped";
    }
}

TEST_F(FepHostTest, AControllerThatHangsLaterReadsAsOff) {
    controller("fcitx5-remote", kControllerStandIn);
    state("2");
    ASSERT_TRUE(install_host_input_method());
    // Replaces the working script after it was found. fep_init still reports kind 4, because the
    // interface is already installed; only the reading of the state fails, and it counts as 0
    // although the state file says 2.
    controller("fcitx5-remote", "#!/bin/sh\nexec sleep 30\n");
    EXPECT_EQ(fep_init(), 4);
    EXPECT_EQ(fep_get_mode(), 0) << "no answer switches nothing";
}

// For ibus, off means that a keyboard layout is the engine in use. The first switch off reads the
// configuration to pick the layout; later toggles only ask for the current engine and select the
// other one, with no second read-config.
TEST_F(FepHostTest, IbusIsOffOnALayoutEngineAndTheEndGivesTheEngineBack) {
    ibus("mozc-jp");
    ASSERT_TRUE(install_host_input_method());
    EXPECT_EQ(calls(), "engine\n") << "one query to find it";
    EXPECT_EQ(fep_init(), 4);
    EXPECT_EQ(engine(), "xkb:jp::jpn\n") << "the user's preloaded layout";
    EXPECT_EQ(calls(), "engine\nread-config\nengine xkb:jp::jpn\n");
    fep_force_on();
    EXPECT_EQ(engine(), "mozc-jp\n");
    fep_force_off();
    EXPECT_EQ(calls(), "engine\nengine mozc-jp\nengine\nengine xkb:jp::jpn\n")
        << "both engines looked up once";
    fep_term();
    EXPECT_EQ(engine(), "mozc-jp\n");
    EXPECT_EQ(calls(), "engine\nengine mozc-jp\n");
}

// The engine "off" switches to, and the one "on" switches to afterwards, by what zel started
// with and what ibus prints.
TEST_F(FepHostTest, IbusEnginesForOffAndOn) {
    // Grown past 64 KiB, with a usable layout on its first line. If a cut-off list were accepted,
    // xkb:us::eng would be chosen; the row expects nothing to be switched.
    std::string many_engines = "  xkb:us::eng - English (US)\n";
    while (many_engines.size() <= 64 * 1024) many_engines += "  m17n:hi:itrans - itrans (m17n)\n";
    struct Row {
        const char* why;
        const char* start;
        const char* config;   // nullptr: read-config fails
        const char* engines;  // nullptr: list-engine fails
        // The first preloaded layout wins: from anthy, xkb:de::ger and xkb:jp::jpn it is
        // xkb:de::ger. With none preloaded, the engine list is searched for a plain Japanese or US
        // layout; xkb:jp:kana:jpn names a variant and does not count. If the start was already a
        // layout, it stays.
        const char* off;
        // Starting on an input method, this is that same one. Starting on a layout, it is the
        // first preloaded name that is neither a layout nor malformed: '--help' and 'mozc jp' are
        // skipped and anthy is taken. With none, it equals the layout.
        const char* on;
    } rows[] = {
        {"the first preloaded layout", "anthy",
         "  preload-engines: ['anthy', 'xkb:de::ger', 'xkb:jp::jpn']\n", nullptr, "xkb:de::ger",
         "anthy"},
        {"none preloaded: the first plain Japanese or US layout listed", "anthy",
         "  preload-engines: @as []\n", kIbusEngines, "xkb:us::eng", "anthy"},
        {"no configuration", "mozc-jp", nullptr, kIbusEngines, "xkb:us::eng", "mozc-jp"},
        {"started on a layout: that one, and the first preloaded input method", "xkb:us::eng",
         "  preload-engines: ['xkb:jp::jpn', 'mozc-jp', 'anthy']\n", nullptr, "xkb:us::eng",
         "mozc-jp"},
        {"names that are no plain identifiers are passed over", "xkb:us::eng",
         "  preload-engines: ['--help', 'mozc jp', \"anthy\"]\n", nullptr, "xkb:us::eng", "anthy"},
        {"no layout anywhere: nothing switched", "mozc-jp", "  preload-engines: ['mozc-jp']\n",
         "language: Japanese\n  mozc-jp - Mozc\n  xkb:jp:kana:jpn - Japanese (Kana)\n", "mozc-jp",
         "mozc-jp"},
        {"a list too long to be whole is no list", "mozc-jp", nullptr, many_engines.c_str(),
         "mozc-jp", "mozc-jp"},
        {"started on a layout, no input method preloaded: on does nothing", "xkb:jp::jpn",
         "  preload-engines: ['xkb:jp::jpn']\n", kIbusEngines, "xkb:jp::jpn", "xkb:jp::jpn"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        FepTest::SetUp();
        ibus(row.start, row.config, row.engines);
        ASSERT_TRUE(install_host_input_method());
        fep_init();
        EXPECT_EQ(engine(), std::string(row.off) + "\n");
        fep_force_on();
        EXPECT_EQ(engine(), std::string(row.on) + "\n");
        // Switched off a second time to show that the chosen layout is remembered after a round
        // trip; fep_term must then restore the starting engine from there.
        fep_force_off();
        EXPECT_EQ(engine(), std::string(row.off) + "\n");
        fep_term();
        EXPECT_EQ(engine(), std::string(row.start) + "\n") << "given back";
    }
}

TEST_F(FepHostTest, FcitxComesBeforeIbus) {
    controller("fcitx5-remote", kControllerStandIn);
    state("2");
    ibus("mozc-jp");
    ASSERT_TRUE(install_host_input_method());
    fep_init();
    fep_term();
    EXPECT_EQ(calls(), "\n\n-c\n\n-o\n") << "fcitx5-remote's calls only";
    EXPECT_EQ(engine(), "mozc-jp\n");
}

// A terminal is needed, and at least one of the two display names must be non-empty; an empty
// string counts as unset. Uses no fixture, since the function gets all it needs as arguments.
TEST(HostSession, IsVisibleOnlyFromATerminalWithAGraphicalSession) {
    struct Row {
        bool terminal;
        const char* display;
        const char* wayland;
        bool visible;
    } rows[] = {
        {true, ":0", nullptr, true},     {true, nullptr, "wayland-0", true}, {true, "", "", false},
        {true, nullptr, nullptr, false}, {false, ":0", "wayland-0", false},
    };
    // The message prints a dash for a null name, because a null pointer must not be streamed as
    // text.
    for (const Row& row : rows)
        EXPECT_EQ(host_session_visible(row.terminal, row.display, row.wayland), row.visible)
            << row.terminal << ' ' << (row.display ? row.display : "-") << ' '
            << (row.wayland ? row.wayland : "-");
}

}  // namespace
