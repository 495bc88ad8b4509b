// The desktop's input method behind the MS-KANJI style interface, with stand-in controllers and
// a stand-in session bus on PATH that record their calls and keep a state or an engine: finding
// the framework that runs without starting one, start-up, the end of the run, the field
// editor's toggles, the engines IBus is switched between, switches whose status lies,
// controllers that are missing, fail, hang or are slow, a framework that goes away, fcitx kept
// to zel's own window, and IBus's engine shared by two zels.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/desktop_input_method.h"
#include "desktop/fep_stand_in.h"
#include "desktop/framework.h"
#include "desktop/holders.h"
#include "edit/edit_commands.h"
#include "host/process.h"
#include "input/mymouse.h"
#include "input_method/fep.h"
#include "input_method/fep_uncalled.h"
#include "menu/model.h"
#include "menu/read_data.h"
#include "support/fep_drivers.h"
#include "support/test_support.h"

namespace {

double seconds_now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The variables of the session the tests set, and put back afterwards.
constexpr const char* kSessionVariables[] = {"PATH",
                                             "DBUS_SESSION_BUS_ADDRESS",
                                             "XDG_RUNTIME_DIR",
                                             "XMODIFIERS",
                                             "GTK_IM_MODULE",
                                             "QT_IM_MODULE",
                                             "WINDOWID",
                                             "TMPDIR"};

// The number the terminal gives its window in the tests, and the same as X tools print it.
constexpr const char* kOurWindow = "4242";

// `line` `count` times, each with its line end.
std::string lines(const std::string& line, int count) {
    std::string text;
    for (int n = 0; n < count; ++n) text += line + "\n";
    return text;
}

// The lines of `text`, each once, in the order first seen.
std::string first_asked(const std::string& text) {
    std::vector<std::string> seen;
    std::string result;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text.substr(start, end - start);
        if (std::find(seen.begin(), seen.end(), line) != seen.end()) continue;
        seen.push_back(line);
        result += line + "\n";
    }
    return result;
}

class FepHostTest : public FepTest {
  protected:
    void SetUp() override {
        FepTest::SetUp();
        for (const char* name : kSessionVariables) {
            const char* value = getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("PATH", (dir_.dir() + ":" + getenv("PATH")).c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir_.path("bus")).c_str(), 1);
        for (const char* name : {"XMODIFIERS", "GTK_IM_MODULE", "QT_IM_MODULE"}) unsetenv(name);
        write_file(dir_.path("owners"), "");
        script("dbus-send", kBusStandIn);
        // zel's terminal window has the focus; the holders' record is kept beside the stand-ins.
        setenv("WINDOWID", kOurWindow, 1);
        script("xdotool", kFocusStandIn);
        focus(kOurWindow);
        setenv("XDG_RUNTIME_DIR", dir_.dir().c_str(), 1);
        // Far above what any call takes on a loaded machine; the tests of the bound put it back.
        set_controller_answer_ms(10 * 1000);
    }
    void TearDown() override {
        host_input_method_reset();
        set_controller_answer_ms(0);
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
        FepTest::TearDown();
    }
    void script(const std::string& name, const std::string& text) {
        write_file(dir_.path(name), text);
        chmod(dir_.path(name).c_str(), 0755);
    }
    // A controller whose framework runs: its name is owned on the stand-in bus.
    void controller(const std::string& name, const std::string& text) {
        script(name, text);
        write_file(dir_.path("owners"), read_file(dir_.path("owners")) + bus_name_of(name) + "\n");
    }
    std::string taken(const std::string& name) {
        std::string c = read_file(dir_.path(name));
        write_file(dir_.path(name), "");
        return c;
    }
    void state(const std::string& s) { write_file(dir_.path("state"), s + "\n"); }
    void focus(const std::string& window) { write_file(dir_.path("focus"), window + "\n"); }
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
            unlink(dir_.path(name).c_str());
            if (text) write_file(dir_.path(name), text);
        }
    }
    std::string calls() { return taken("calls"); }
    // Until the worker has done what was asked; bounded, far above what a loaded machine needs.
    static void settle() { host_input_method_settle(30 * 1000); }

    ScratchDir dir_;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(FepHostTest, StartUpSwitchesAnActiveInputMethodOffAndTheEndGivesItBack) {
    controller("fcitx5-remote", kControllerStandIn);
    state("2");
    ASSERT_TRUE(install_host_input_method());
    EXPECT_EQ(fep_init(), 4);
    settle();
    EXPECT_EQ(state(), "1\n");
    EXPECT_EQ(calls(), "\n\n-c\n\n") << "found by one query; read, switched, read back";
    fep_term();
    settle();
    EXPECT_EQ(state(), "2\n");
    EXPECT_EQ(calls(), "\n-o\n\n");
    EXPECT_EQ(taken("bus-calls"), lines("org.fcitx.Fcitx5", 7))
        << "each of the seven calls asked first whether fcitx5 runs";
    EXPECT_EQ(taken("activations"), "");
}

TEST_F(FepHostTest, AnInactiveInputMethodIsLeftAlone) {
    controller("fcitx5-remote", kControllerStandIn);
    state("1");
    ASSERT_TRUE(install_host_input_method());
    EXPECT_EQ(fep_init(), 4);
    settle();
    fep_term();
    settle();
    EXPECT_EQ(calls(), "\n\n") << "only reads";
    EXPECT_EQ(state(), "1\n");
}

TEST_F(FepHostTest, TheFieldEditorsTogglesSwitchItOnAndOff) {
    controller("fcitx5-remote", kControllerStandIn);
    state("1");
    ASSERT_TRUE(install_host_input_method());
    fep_init();
    settle();
    calls();
    fep_force_on();
    settle();
    EXPECT_EQ(state(), "2\n");
    EXPECT_EQ(calls(), "\n-o\n\n");
    fep_force_off();
    settle();
    EXPECT_EQ(state(), "1\n");
    EXPECT_EQ(calls(), "\n-c\n\n");
    fep_force_off();
    settle();
    EXPECT_EQ(calls(), "") << "already off: nothing asked";
    EXPECT_EQ(fep_get_mode(), 0);
    state("2");
    EXPECT_EQ(fep_get_mode(), 0) << "a read answers what the last switch left, asking nothing";
    EXPECT_EQ(calls(), "");
}

// The item editor: the middle button switches the input method on inside the field editor, and
// the end of the edit leaves it off.
TEST_F(FepHostTest, EditLineLeavesItOff) {
    controller("fcitx5-remote", kControllerStandIn);
    state("2");
    ASSERT_TRUE(install_host_input_method());
    ASSERT_EQ(fep_init(), 4);
    settle();
    calls();

    HeadlessConsole console;
    Menu menu;
    menu.options.mouse_step_x = menu.options.mouse_step_y = 20;
    std::string data = dir_.path("main.dat");
    write_file(data, "#title\r\nA cmd a\r\n");
    std::strcpy(menu.content.data_file, data.c_str());
    clear_for_reload(menu.content, menu.options);
    read_data(menu.content, menu.options, menu.content.data_file);
    menu.cursor.lev = 0;
    menu.cursor.i = 1;
    console.with_mouse();
    init_Mouse();
    console.move_to(10, 10).pause(200);
    console.press(4).pause(100).release(4).pause(100).keys("\r").keys("\r");
    item_editor(menu);
    settle();
    EXPECT_EQ(state(), "1\n");
    EXPECT_EQ(calls(), "\n-o\n\n\n-c\n\n") << "on by the button, off at the end";
}

// A run that ends right after start-up (a data file that cannot be read) gives an active input
// method back as it exits; one that was inactive is left alone.
TEST_F(FepHostTest, AnExitWithoutTheEndOfTheRunStillGivesItBack) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child must share the scratch directory
    controller("fcitx5-remote", kControllerStandIn);
    for (const char* start : {"2", "1"}) {
        SCOPED_TRACE(start);
        state(start);
        calls();
        EXPECT_EXIT(
            {
                install_host_input_method();
                fep_init();
                std::exit(0);
            },
            testing::ExitedWithCode(0), "");
        EXPECT_EQ(state(), std::string(start) + "\n");
        EXPECT_EQ(calls(), start == std::string("2") ? "\n\n-c\n\n\n-o\n\n" : "\n\n");
    }
}

// Ctrl-C ends the run through exit with status 130, wherever zel has left the engine: switched
// off at start-up, or switched on in the field editor after a start on a layout, also by a
// switch that reported failure after it switched.
TEST_F(FepHostTest, AnExitGivesIbusTheEngineItStartedWith) {
    GTEST_FLAG_SET(death_test_style, "fast");
    struct Row {
        const char* start;
        bool on_in_editor;
        bool status_lies;
        const char* calls;
    } rows[] = {
        {"mozc-jp", false, false,
         "engine\nengine\nread-config\nengine xkb:jp::jpn\nengine\nengine\nengine mozc-jp\n"
         "engine\n"},
        {"xkb:us::eng", true, false,
         "engine\nengine\nengine\nread-config\nengine mozc-jp\nengine\nengine\n"
         "engine xkb:us::eng\nengine\n"},
        {"xkb:jp::jpn", true, true,
         "engine\nengine\nengine\nread-config\nengine mozc-jp\nengine\nengine\n"
         "engine xkb:jp::jpn\nengine\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.start);
        ibus(row.start);
        if (row.status_lies) write_file(dir_.path("lie"), "");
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
        unlink(dir_.path("lie").c_str());
    }
}

// What the engine reads after a switch decides the give-back, never the switch's status.
TEST_F(FepHostTest, TheEngineReadBackDecidesTheGiveBack) {
    struct Row {
        const char* why;
        const char* start;
        const char* stand_in_file;  // "lie": fails after switching; "refuse": switches nothing
        bool on_in_editor;
        const char* user_changes_to;  // the user's own switch before the end, or nullptr
        const char* at_end;
    } rows[] = {
        {"a switch on that worked but failed is given back", "xkb:jp::jpn", "lie", true, nullptr,
         "xkb:jp::jpn"},
        {"a switch off that worked but failed is given back", "mozc-jp", "lie", false, nullptr,
         "mozc-jp"},
        {"a switch that failed is not given back over the user's change", "mozc-jp", "refuse",
         false, "anthy", "anthy"},
        {"the user's change after zel's switch is kept", "mozc-jp", nullptr, false, "anthy",
         "anthy"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        FepTest::SetUp();
        ibus(row.start);
        for (const char* file : {"lie", "refuse"}) unlink(dir_.path(file).c_str());
        if (row.stand_in_file) write_file(dir_.path(row.stand_in_file), "");
        ASSERT_TRUE(install_host_input_method());
        fep_init();
        if (row.on_in_editor) fep_force_on();
        settle();
        if (row.user_changes_to) engine(row.user_changes_to);
        fep_term();
        settle();
        EXPECT_EQ(engine(), std::string(row.at_end) + "\n");
    }
}

TEST_F(FepHostTest, Fcitx4IsTheFallback) {
    controller("fcitx-remote", kControllerStandIn);
    state("2");
    ASSERT_TRUE(install_host_input_method());
    EXPECT_EQ(fep_init(), 4);
    settle();
    EXPECT_EQ(state(), "1\n");
    EXPECT_EQ(taken("bus-calls"), "org.fcitx.Fcitx5\n" + lines("org.fcitx.Fcitx", 4));
}

TEST_F(FepHostTest, TheControllersOutputNeverReachesStandardOutput) {
    controller("fcitx5-remote", kControllerStandIn);
    state("2");
    std::fflush(stdout);
    int saved = dup(1);
    std::string captured = dir_.path("stdout");
    std::FILE* out = std::fopen(captured.c_str(), "w");
    dup2(fileno(out), 1);
    bool installed = install_host_input_method();
    int kind = fep_init();
    fep_term();
    settle();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::fclose(out);
    EXPECT_TRUE(installed);
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(read_file(captured), "");
}

// A framework that runs but whose controller does not answer is as none: the driver is there,
// reads answer off, and nothing is switched.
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
        FepTest::SetUp();
        for (const char* program : {"fcitx5-remote", "ibus"}) unlink(dir_.path(program).c_str());
        write_file(dir_.path("owners"), std::string(bus_name_of(row.program)) + "\n");
        if (row.script) script(row.program, row.script);
        EXPECT_TRUE(install_host_input_method());
        EXPECT_EQ(fep_init(), 4);
        fep_force_on();
        settle();
        EXPECT_EQ(fep_get_mode(), 0);
    }
}

TEST_F(FepHostTest, AHangingControllerIsKilledAtTheBound) {
    struct Row {
        const char* hanging;
        const char* after;  // a controller that would answer, asked after it
    } rows[] = {{"fcitx5-remote", "fcitx-remote"}, {"ibus", nullptr}};
    set_controller_answer_ms(kControllerAnswerMs);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hanging);
        FepTest::SetUp();
        for (const char* program : {"fcitx5-remote", "fcitx-remote", "ibus"})
            unlink(dir_.path(program).c_str());
        controller(row.hanging, "#!/bin/sh\necho $$ > '" + dir_.path("pid") + "'\nexec sleep 30\n");
        if (row.after) controller(row.after, kControllerStandIn);
        state("2");
        double start = seconds_now();
        EXPECT_TRUE(install_host_input_method());
        EXPECT_EQ(fep_init(), 4);
        settle();
        // It gave up long before the controller would have ended (30 s).
        EXPECT_LT(seconds_now() - start, 5.0);
        EXPECT_EQ(fep_get_mode(), 0);
        EXPECT_EQ(state(), "2\n") << "the bound is for the whole search";
        pid_t pid = std::stoi(read_file(dir_.path("pid")));
        EXPECT_EQ(kill(pid, 0), -1);
        EXPECT_EQ(errno, ESRCH) << "killed and reaped";
    }
}

TEST_F(FepHostTest, AControllerThatHangsLaterSwitchesNothing) {
    set_controller_answer_ms(kControllerAnswerMs);
    controller("fcitx5-remote", kControllerStandIn);
    state("2");
    ASSERT_TRUE(install_host_input_method());
    settle();
    controller("fcitx5-remote", "#!/bin/sh\nexec sleep 30\n");
    EXPECT_EQ(fep_init(), 4);
    settle();
    fep_term();
    settle();
    EXPECT_EQ(state(), "2\n");
}

// The program never waits for a controller: the start-up switch and the field editor's toggles
// return while the controller is still held, and are carried out in order once it answers.
TEST_F(FepHostTest, NothingWaitsForASlowController) {
    ibus("mozc-jp");
    write_file(dir_.path("hold"), "");
    ASSERT_TRUE(install_host_input_method());
    EXPECT_EQ(fep_init(), 4);
    fep_force_on();
    fep_force_off();
    EXPECT_EQ(fep_get_mode(), 0) << "what was asked last";
    EXPECT_EQ(engine(), "mozc-jp\n") << "the controller has not answered yet";
    write_file(dir_.path("go"), "");
    settle();
    EXPECT_EQ(engine(), "xkb:jp::jpn\n");
    EXPECT_EQ(calls(),
              "engine\nengine\nread-config\nengine xkb:jp::jpn\nengine\nengine\nengine mozc-jp\n"
              "engine\nengine\nengine xkb:jp::jpn\nengine\n");
}

TEST_F(FepHostTest, IbusIsOffOnALayoutEngineAndTheEndGivesTheEngineBack) {
    ibus("mozc-jp");
    ASSERT_TRUE(install_host_input_method());
    settle();
    EXPECT_EQ(calls(), "engine\n") << "one query to find it";
    EXPECT_EQ(fep_init(), 4);
    settle();
    EXPECT_EQ(engine(), "xkb:jp::jpn\n") << "the user's preloaded layout";
    EXPECT_EQ(calls(), "engine\nread-config\nengine xkb:jp::jpn\nengine\n");
    fep_force_on();
    settle();
    EXPECT_EQ(engine(), "mozc-jp\n");
    fep_force_off();
    settle();
    EXPECT_EQ(calls(), "engine\nengine mozc-jp\nengine\nengine\nengine xkb:jp::jpn\nengine\n")
        << "both engines looked up once";
    fep_term();
    settle();
    EXPECT_EQ(engine(), "mozc-jp\n");
    EXPECT_EQ(calls(), "engine\nengine mozc-jp\nengine\n");
}

// The engine "off" switches to, and the one "on" switches to afterwards, by what zel started
// with and what ibus prints.
TEST_F(FepHostTest, IbusEnginesForOffAndOn) {
    std::string many_engines = "  xkb:us::eng - English (US)\n";
    while (many_engines.size() <= 64 * 1024) many_engines += "  m17n:hi:itrans - itrans (m17n)\n";
    struct Row {
        const char* why;
        const char* start;
        const char* config;   // nullptr: read-config fails
        const char* engines;  // nullptr: list-engine fails
        const char* off;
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
        settle();
        EXPECT_EQ(engine(), std::string(row.off) + "\n");
        fep_force_on();
        settle();
        EXPECT_EQ(engine(), std::string(row.on) + "\n");
        fep_force_off();
        settle();
        EXPECT_EQ(engine(), std::string(row.off) + "\n");
        fep_term();
        settle();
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
    settle();
    EXPECT_EQ(calls(), "\n\n-c\n\n\n-o\n\n") << "fcitx5-remote's calls only";
    EXPECT_EQ(engine(), "mozc-jp\n");
}

// Only the controller of a framework that runs is ever called, and only of one the session
// names: a controller of a framework that is installed but not running would make the session
// bus start it.
TEST_F(FepHostTest, NoFrameworkIsStarted) {
    struct Row {
        const char* why;
        std::vector<const char*> running;    // the controllers whose framework runs
        std::vector<const char*> installed;  // and those that are only installed
        const char* xmodifiers;
        const char* gtk_im_module;
        bool installs;
        const char* bus_calls;
        const char* state;   // fcitx's at the end of start-up
        const char* engine;  // IBus's
    } rows[] = {
        {"fcitx5 installed, IBus running",
         {"ibus"},
         {"fcitx5-remote", "fcitx-remote"},
         nullptr,
         nullptr,
         true,
         "org.fcitx.Fcitx5\norg.fcitx.Fcitx\norg.freedesktop.IBus\n",
         "2\n",
         "xkb:jp::jpn\n"},
        {"the session names IBus: fcitx5 is not asked",
         {"ibus", "fcitx5-remote"},
         {},
         "@im=ibus",
         nullptr,
         true,
         "org.freedesktop.IBus\n",
         "2\n",
         "xkb:jp::jpn\n"},
        {"the session names fcitx: IBus is not asked",
         {"ibus", "fcitx5-remote"},
         {},
         nullptr,
         "fcitx",
         true,
         "org.fcitx.Fcitx5\n",
         "1\n",
         "mozc-jp\n"},
        {"the session names another input method",
         {"ibus", "fcitx5-remote"},
         {},
         "@im=uim",
         nullptr,
         false,
         "",
         "2\n",
         "mozc-jp\n"},
        {"nothing running",
         {},
         {"ibus", "fcitx5-remote"},
         nullptr,
         nullptr,
         true,
         "org.fcitx.Fcitx5\norg.fcitx.Fcitx\norg.freedesktop.IBus\n",
         "2\n",
         "mozc-jp\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        FepTest::SetUp();
        for (const char* program : {"fcitx5-remote", "fcitx-remote", "ibus"})
            unlink(dir_.path(program).c_str());
        ibus("mozc-jp");
        unlink(dir_.path("ibus").c_str());
        write_file(dir_.path("owners"), "");
        for (const char* name : {"bus-calls", "activations", "calls"}) taken(name);
        state("2");
        for (const char* program : row.running)
            controller(program, program == std::string("ibus") ? kIbusStandIn : kControllerStandIn);
        for (const char* program : row.installed)
            script(program, program == std::string("ibus") ? kIbusStandIn : kControllerStandIn);
        for (auto [name, value] : {std::pair{"XMODIFIERS", row.xmodifiers},
                                   std::pair{"GTK_IM_MODULE", row.gtk_im_module}}) {
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
        EXPECT_EQ(install_host_input_method(), row.installs);
        fep_init();
        settle();
        EXPECT_EQ(first_asked(taken("bus-calls")), row.bus_calls);
        EXPECT_EQ(taken("activations"), "") << "nothing started";
        EXPECT_EQ(state(), row.state);
        EXPECT_EQ(engine(), row.engine);
    }
}

// With no session bus to ask, a framework runs when its daemon runs for this user; the bus's
// client is never run then.
TEST_F(FepHostTest, WithoutABusTheDaemonIsLookedFor) {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", dir_.dir().c_str(), 1);  // no "bus" socket there
    ibus("mozc-jp");
    write_file(dir_.path("owners"), "org.freedesktop.IBus\n");  // keeps the stand-in quiet
    ASSERT_TRUE(install_host_input_method());
    fep_init();
    settle();
    if (engine() != "mozc-jp\n") GTEST_SKIP() << "an IBus daemon runs for this user already";
    EXPECT_EQ(calls(), "") << "no daemon: nothing asked";

    // A process named as the daemon.
    std::string daemon = dir_.path("ibus-daemon");
    write_file(daemon, read_file("/bin/sleep"));
    chmod(daemon.c_str(), 0755);
    pid_t pid = fork();
    if (pid == 0) {
        execl(daemon.c_str(), "ibus-daemon", "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // Bounded: until the new process has its own name.
    std::string comm_path = "/proc/" + std::to_string(pid) + "/comm";
    for (int tries = 0; read_file(comm_path) != "ibus-daemon\n" && tries < 500; ++tries)
        usleep(10 * 1000);
    FepTest::SetUp();
    ASSERT_TRUE(install_host_input_method());
    fep_init();
    settle();
    EXPECT_EQ(engine(), "xkb:jp::jpn\n");
    fep_term();
    settle();
    EXPECT_EQ(engine(), "mozc-jp\n");
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(taken("bus-calls"), "");
}

// A framework that goes away while the menu is up is given nothing: not the give-back, not the
// field editor's toggles, and no call that would make the bus start it again.
TEST_F(FepHostTest, AFrameworkThatWentAwayIsGivenNothing) {
    for (const char* program : {"fcitx5-remote", "ibus"}) {
        SCOPED_TRACE(program);
        FepTest::SetUp();
        for (const char* name : {"fcitx5-remote", "ibus"}) unlink(dir_.path(name).c_str());
        write_file(dir_.path("owners"), "");
        if (program == std::string("ibus"))
            ibus("mozc-jp");
        else
            controller(program, kControllerStandIn);
        state("2");
        ASSERT_TRUE(install_host_input_method());
        fep_init();
        settle();
        calls();
        write_file(dir_.path("owners"), "");  // it has gone
        fep_force_on();
        settle();
        fep_term();
        settle();
        EXPECT_EQ(calls(), "");
        EXPECT_EQ(taken("activations"), "") << "nothing started";
        if (program == std::string("ibus"))
            EXPECT_EQ(engine(), "xkb:jp::jpn\n");
        else
            EXPECT_EQ(state(), "1\n");
    }
}

// fcitx keeps a state per window and switches the focused one: zel switches only while the
// window its terminal names (WINDOWID) has the focus, and finds the state it gives back there.
TEST_F(FepHostTest, FcitxIsSwitchedOnlyInZelsOwnWindow) {
    struct Row {
        const char* why;
        const char* window;          // WINDOWID, or nullptr
        const char* focus_at_start;  // what xdotool tells, or nullptr: it fails
        const char* focus_later;     // before the field editor's toggle and the end
        bool xprop;                  // the window manager tells the active window instead
        const char* ours_while_up;   // after the toggle
        const char* ours_at_end;
        const char* other_at_end;  // window 77's state, 2 to begin with
    } rows[] = {
        {"ours focused throughout", "4242", "4242", "4242", false, "1\n", "2\n", "2\n"},
        {"the focus moves away before the end: the other window is left alone", "4242", "4242",
         "77", false, "1\n", "1\n", "2\n"},
        {"started while another window has the focus: found once ours has it", "4242", "77", "4242",
         false, "1\n", "2\n", "2\n"},
        {"no window named: nothing switched", nullptr, "4242", "4242", false, "2\n", "2\n", "2\n"},
        {"a window number that is none", "0", "4242", "4242", false, "2\n", "2\n", "2\n"},
        {"the focus cannot be read: nothing switched", "4242", nullptr, nullptr, false, "2\n",
         "2\n", "2\n"},
        {"the window manager's active window", "4242", nullptr, nullptr, true, "1\n", "2\n", "2\n"},
    };
    controller("fcitx5-remote", kControllerStandIn);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        FepTest::SetUp();
        state("2");
        write_file(dir_.path("state-77"), "2\n");
        calls();
        if (row.window)
            setenv("WINDOWID", row.window, 1);
        else
            unsetenv("WINDOWID");
        unlink(dir_.path("xprop").c_str());
        if (row.xprop) {
            script("xprop", kActiveWindowStandIn);
            write_file(dir_.path("active"), "0x1092\n");
        }
        auto place_focus = [&](const char* window) {
            if (window)
                focus(window);
            else
                unlink(dir_.path("focus").c_str());
        };
        place_focus(row.focus_at_start);
        ASSERT_TRUE(install_host_input_method());
        fep_init();
        settle();
        place_focus(row.focus_later);
        fep_force_off();  // the end of a field edit
        settle();
        EXPECT_EQ(state(), row.ours_while_up);
        fep_term();
        settle();
        EXPECT_EQ(state(), row.ours_at_end);
        EXPECT_EQ(read_file(dir_.path("state-77")), row.other_at_end);
        unlink(dir_.path("focus").c_str());
    }
    setenv("WINDOWID", kOurWindow, 1);
}

// A second zel, run in a process of its own on the same session: it starts, switches the input
// method off, and leaves (giving back) when told; every wait bounded. It is forked while this
// process has no worker, and starts when begun.
class OtherZel {
  public:
    explicit OtherZel(bool begin_now = true) {
        if (pipe(begin_) != 0 || pipe(go_) != 0 || pipe(ready_) != 0) return;
        pid_ = fork();
        if (pid_ != 0) {
            if (begin_now) begin();
            return;
        }
        if (!byte_within(begin_[0], 30 * 1000)) _exit(1);
        install_host_input_method();
        fep_init();
        host_input_method_settle(30 * 1000);
        char byte = 1;
        (void)!write(ready_[1], &byte, 1);
        if (byte_within(go_[0], 30 * 1000)) fep_term();
        give_back_host_input_method();
        _exit(0);
    }
    ~OtherZel() {
        if (pid_ > 0) end(SIGKILL);
        for (int fd : {begin_[0], begin_[1], go_[0], go_[1], ready_[0], ready_[1]}) close(fd);
    }
    void begin() {
        char byte = 1;
        (void)!write(begin_[1], &byte, 1);
    }
    OtherZel(const OtherZel&) = delete;
    OtherZel& operator=(const OtherZel&) = delete;

    bool ready() const { return pid_ > 0 && byte_within(ready_[0], 30 * 1000); }
    // Gives back as it leaves, or (SIGKILL) ends without.
    void end(int how = 0) {
        if (how) kill(pid_, how);
        char byte = 1;
        (void)!write(go_[1], &byte, 1);
        for (int waited = 0; waitpid(pid_, nullptr, WNOHANG) == 0; waited += 10) {
            if (waited > 30 * 1000) kill(pid_, SIGKILL);
            usleep(10 * 1000);
        }
        pid_ = 0;
    }

  private:
    static bool byte_within(int fd, int ms) {
        pollfd p{fd, POLLIN, 0};
        char byte;
        return poll(&p, 1, ms) == 1 && read(fd, &byte, 1) == 1;
    }
    int begin_[2] = {-1, -1};
    int go_[2] = {-1, -1};
    int ready_[2] = {-1, -1};
    pid_t pid_ = -1;
};

// IBus has one engine for the whole session: it stays off while any zel's menu is up, and the
// last zel out gives back what the first one found, in either order, also when the first was
// killed before it could give back.
TEST_F(FepHostTest, TwoZelsShareIbussEngine) {
    struct Row {
        const char* why;
        int first_ends;  // 0: gives back first; SIGKILL: killed first; -1: ends last
    } rows[] = {
        {"the first out is the first in", 0},
        {"the first out is the second in", -1},
        {"the first in is killed", SIGKILL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        FepTest::SetUp();
        ibus("mozc-jp");
        OtherZel first;
        ASSERT_TRUE(first.ready());
        EXPECT_EQ(engine(), "xkb:jp::jpn\n");
        ASSERT_TRUE(install_host_input_method());
        fep_init();
        settle();
        EXPECT_EQ(engine(), "xkb:jp::jpn\n");
        if (row.first_ends >= 0) {
            first.end(row.first_ends);
            EXPECT_EQ(engine(), "xkb:jp::jpn\n") << "this zel's menu is still up";
            fep_term();
            settle();
        } else {
            fep_term();
            settle();
            EXPECT_EQ(engine(), "xkb:jp::jpn\n") << "the other zel's menu is still up";
            first.end();
        }
        EXPECT_EQ(engine(), "mozc-jp\n");
        host_input_method_reset();
    }
}

// A zel killed alone leaves the engine off: the next zel takes that for its own kind's switch,
// not for the user's state, and gives back what the killed one had found.
TEST_F(FepHostTest, AZelAfterOneKilledAloneGivesBackWhatThatOneFound) {
    ibus("mozc-jp");
    {
        OtherZel killed;
        ASSERT_TRUE(killed.ready());
        killed.end(SIGKILL);
    }
    EXPECT_EQ(engine(), "xkb:jp::jpn\n");
    ASSERT_TRUE(install_host_input_method());
    fep_init();
    settle();
    fep_term();
    settle();
    EXPECT_EQ(engine(), "mozc-jp\n");
}

// A switch on of this zel's own (the field editor) is not left on under another zel's menu.
TEST_F(FepHostTest, AZelLeavingFromTheFieldEditorLeavesTheOthersEngineOff) {
    ibus("mozc-jp");
    OtherZel first;
    ASSERT_TRUE(first.ready());
    ASSERT_TRUE(install_host_input_method());
    fep_init();
    fep_force_on();
    settle();
    EXPECT_EQ(engine(), "mozc-jp\n");
    fep_term();
    settle();
    EXPECT_EQ(engine(), "xkb:jp::jpn\n");
    first.end();
    EXPECT_EQ(engine(), "mozc-jp\n");
}

// A zel back at a menu after giving back (a chained file) holds the engine again.
TEST_F(FepHostTest, AZelBackAtItsMenuHoldsTheEngineAgain) {
    ibus("mozc-jp");
    OtherZel second(false);
    ASSERT_TRUE(install_host_input_method());
    fep_init();
    fep_term();
    fep_force_off();
    settle();
    EXPECT_EQ(engine(), "xkb:jp::jpn\n");
    second.begin();
    ASSERT_TRUE(second.ready());
    fep_term();
    settle();
    EXPECT_EQ(engine(), "xkb:jp::jpn\n") << "the other zel's menu is still up";
    second.end();
    EXPECT_EQ(engine(), "mozc-jp\n");
}

// A record removed under a running zel (a cleaner of the runtime directory) is no reason to keep
// the engine: the zel gives back what it found itself.
TEST_F(FepHostTest, AZelWhoseRecordWasRemovedGivesBackOnItsOwn) {
    ibus("mozc-jp");
    ASSERT_TRUE(install_host_input_method());
    fep_init();
    settle();
    EXPECT_EQ(engine(), "xkb:jp::jpn\n");
    ASSERT_EQ(unlink(dir_.path(holders_file_name("unix:path=" + dir_.path("bus"))).c_str()), 0);
    fep_term();
    settle();
    EXPECT_EQ(engine(), "mozc-jp\n");
}

TEST(HostHolders, TheRecordIsKeptOnlyWhereNoOneElseCanReachIt) {
    ScratchDir dir;
    const std::string own = "zel-" + std::to_string(getuid());
    struct Row {
        const char* why;
        mode_t runtime_mode;  // 0: XDG_RUNTIME_DIR unset
        bool private_fallback_is_a_link;
        const char* kept_in;  // "runtime", "fallback" or nullptr
    } rows[] = {
        {"the runtime directory", 0700, false, "runtime"},
        {"a runtime directory open to others", 0755, false, "fallback"},
        {"no runtime directory", 0, false, "fallback"},
        {"the fallback a link someone placed", 0, true, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        std::string runtime = dir.path("runtime");
        std::string root = dir.path("tmp");
        for (const std::string& d : {runtime, root}) {
            std::system(("rm -rf '" + d + "'").c_str());
            mkdir(d.c_str(), 0700);
        }
        chmod(runtime.c_str(), row.runtime_mode);
        if (row.private_fallback_is_a_link) {
            mkdir(dir.path("elsewhere").c_str(), 0700);
            symlink(dir.path("elsewhere").c_str(), (root + "/" + own).c_str());
        }
        std::optional<std::string> kept =
            holders_directory(row.runtime_mode ? runtime.c_str() : nullptr, root.c_str());
        if (!row.kept_in) {
            EXPECT_EQ(kept, std::nullopt);
            continue;
        }
        EXPECT_EQ(kept, std::string(row.kept_in) == "runtime" ? runtime : root + "/" + own);
        struct stat info {};
        ASSERT_EQ(stat(kept->c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
}

// A holder whose process has ended (even one not reaped yet), or whose number another process
// has taken since, is dropped as the record is read; a record that is a link is not followed.
TEST(HostHolders, HoldersThatNoLongerRunAreDropped) {
    ScratchDir dir;
    int hold[2];
    ASSERT_EQ(pipe(hold), 0);
    pid_t ended = fork();
    if (ended == 0) {
        char byte;
        close(hold[1]);
        (void)!read(hold[0], &byte, 1);
        _exit(0);
    }
    close(hold[0]);
    std::optional<std::uint64_t> ended_start = process_start(ended);
    ASSERT_TRUE(ended_start);
    close(hold[1]);
    siginfo_t info{};
    waitid(P_PID, static_cast<id_t>(ended), &info, WEXITED | WNOWAIT);  // ended, not reaped
    std::optional<Holder> self = HoldersRecord::self();
    ASSERT_TRUE(self);
    write_file(dir.path("record"), "found mozc-jp\nleft xkb:jp::jpn\nholder " +
                                       std::to_string(ended) + " " + std::to_string(*ended_start) +
                                       "\n" + "holder " + std::to_string(self->pid) + " " +
                                       std::to_string(self->started + 1) + "\nholder " +
                                       std::to_string(self->pid) + " " +
                                       std::to_string(self->started) + "\nholder x y\n");
    std::optional<HoldersRecord> record = HoldersRecord::open(dir.dir(), "record", 1000);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->holders().found, "mozc-jp");
    EXPECT_EQ(record->holders().left, "xkb:jp::jpn");
    EXPECT_EQ(record->holders().holders, std::vector<Holder>{*self});
    waitpid(ended, nullptr, 0);

    symlink(dir.path("record").c_str(), dir.path("link").c_str());
    EXPECT_FALSE(HoldersRecord::open(dir.dir(), "link", 1000));
}

TEST(HostFramework, TheSessionNamesTheFrameworksToLookFor) {
    using F = Framework;
    const std::vector<F> all{F::fcitx5, F::fcitx, F::ibus};
    const std::vector<F> fcitx{F::fcitx5, F::fcitx};
    struct Row {
        const char* xmodifiers;
        const char* gtk;
        const char* qt;
        std::vector<F> named;
    } rows[] = {
        {nullptr, nullptr, nullptr, all},
        {"@im=ibus", nullptr, nullptr, {F::ibus}},
        {"@im=fcitx", "ibus", "ibus", fcitx},
        {"@im=fcitx5@locale=ja", nullptr, nullptr, fcitx},
        {"@im=none", "ibus", nullptr, {F::ibus}},
        {"", "xim", "fcitx", fcitx},
        {nullptr, "wayland", nullptr, all},
        {"@im=uim", "ibus", nullptr, {}},
        {nullptr, "scim", "ibus", {}},
        {"@im=kinput2", nullptr, nullptr, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(frameworks_named(row.xmodifiers, row.gtk, row.qt), row.named)
            << (row.xmodifiers ? row.xmodifiers : "-") << ' ' << (row.gtk ? row.gtk : "-") << ' '
            << (row.qt ? row.qt : "-");
}

TEST(HostFramework, TheSessionBusIsOneThatRunsAlready) {
    ScratchDir dir;
    EXPECT_EQ(session_bus_address("unix:path=/run/user/1000/bus", nullptr),
              "unix:path=/run/user/1000/bus");
    EXPECT_EQ(session_bus_address("autolaunch:", "/run/user/1000"), std::nullopt)
        << "asking would start a bus";
    EXPECT_EQ(session_bus_address("unix:path=/x;autolaunch:", nullptr), std::nullopt);
    EXPECT_EQ(session_bus_address(nullptr, dir.dir().c_str()), std::nullopt) << "no socket";
    EXPECT_EQ(session_bus_address("", "relative"), std::nullopt);
}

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
    for (const Row& row : rows)
        EXPECT_EQ(host_session_visible(row.terminal, row.display, row.wayland), row.visible)
            << row.terminal << ' ' << (row.display ? row.display : "-") << ' '
            << (row.wayland ? row.wayland : "-");
}

}  // namespace
