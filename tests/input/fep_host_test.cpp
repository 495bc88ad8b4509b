// The desktop's input method behind the MS-KANJI style interface, with a stand-in controller on
// PATH that records its calls and keeps a state: start-up, the end of the run, the field
// editor's toggles, and controllers that are missing, fail or hang.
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

double seconds_now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

class FepHostTest : public FepTest {
  protected:
    void SetUp() override {
        FepTest::SetUp();
        const char* path = getenv("PATH");
        saved_path_ = path ? path : "";
        setenv("PATH", (dir_.dir() + ":" + saved_path_).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", saved_path_.c_str(), 1);
        FepTest::TearDown();
    }
    void controller(const std::string& name, const std::string& script) {
        write_file(dir_.path(name), script);
        chmod(dir_.path(name).c_str(), 0755);
    }
    void state(const std::string& s) { write_file(dir_.path("state"), s + "\n"); }
    std::string state() { return read_file(dir_.path("state")); }
    std::string calls() {
        std::string c = read_file(dir_.path("calls"));
        write_file(dir_.path("calls"), "");
        return c;
    }

    ScratchDir dir_;
    std::string saved_path_;
};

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
    calls();
    EXPECT_EQ(fep_init(), 4);
    fep_term();
    EXPECT_EQ(calls(), "\n\n") << "only reads";
    EXPECT_EQ(state(), "1\n");
}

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
    state("2");
    EXPECT_EQ(fep_get_mode(), 2);
}

// The item editor: the middle button switches the input method on inside the field editor, and
// the end of the edit leaves it off.
TEST_F(FepHostTest, EditLineLeavesItOff) {
    controller("fcitx5-remote", kControllerStandIn);
    state("2");
    ASSERT_TRUE(install_host_input_method());
    ASSERT_EQ(fep_init(), 4);
    calls();

    HeadlessConsole console;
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
        calls();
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

TEST_F(FepHostTest, Fcitx4IsTheFallback) {
    controller("fcitx-remote", kControllerStandIn);
    state("2");
    ASSERT_TRUE(install_host_input_method());
    EXPECT_EQ(fep_init(), 4);
    EXPECT_EQ(state(), "1\n");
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
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::fclose(out);
    EXPECT_TRUE(installed);
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(read_file(captured), "");
}

TEST_F(FepHostTest, AControllerThatDoesNotAnswerMeansNoInputMethod) {
    struct Row {
        const char* why;
        const char* script;  // nullptr: none on PATH
    } rows[] = {
        {"missing", nullptr},
        {"failing", "#!/bin/sh\necho 2\nexit 1\n"},
        {"answering nonsense", "#!/bin/sh\necho 'Not connected'\n"},
        {"answering out of range", "#!/bin/sh\necho 3\n"},
    };
    setenv("PATH", dir_.dir().c_str(), 1);  // nothing else to find
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        FepTest::SetUp();
        unlink(dir_.path("fcitx5-remote").c_str());
        if (row.script) controller("fcitx5-remote", row.script);
        EXPECT_FALSE(install_host_input_method());
        EXPECT_EQ(fep_init(), 0);
    }
}

TEST_F(FepHostTest, AHangingControllerIsKilledAtTheBound) {
    controller("fcitx5-remote", "#!/bin/sh\necho $$ > \"$(dirname \"$0\")/pid\"\nexec sleep 30\n");
    controller("fcitx-remote", kControllerStandIn);
    state("2");
    double start = seconds_now();
    EXPECT_FALSE(install_host_input_method()) << "the bound is for the whole search";
    // It gave up long before the controller would have ended (30 s).
    EXPECT_LT(seconds_now() - start, 5.0);
    EXPECT_EQ(fep_init(), 0);
    pid_t pid = std::stoi(read_file(dir_.path("pid")));
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH) << "killed and reaped";
}

TEST_F(FepHostTest, AControllerThatHangsLaterReadsAsOff) {
    controller("fcitx5-remote", kControllerStandIn);
    state("2");
    ASSERT_TRUE(install_host_input_method());
    controller("fcitx5-remote", "#!/bin/sh\nexec sleep 30\n");
    EXPECT_EQ(fep_init(), 4);
    EXPECT_EQ(fep_get_mode(), 0) << "no answer switches nothing";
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
