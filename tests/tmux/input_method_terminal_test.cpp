// The desktop's input method on a real terminal, with a stand-in fcitx5-remote on PATH that
// records its calls and keeps a state: switched off while the menu runs, given back at the end,
// and never reached without a graphical session.
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "input/fep_stand_in.h"
#include "support/test_support.h"
#include "tmux/tmux_harness.h"

namespace {

const char* kMenu = "#Input methods\r\nA echo a\r\nB echo b\r\n";

class InputMethodOnTerminal : public testing::Test {
  protected:
    // zel in the scratch directory with the stand-in there, that directory first on PATH, and
    // `session` added to the environment.
    std::unique_ptr<TmuxSession> start(const std::vector<std::string>& session,
                                       const std::string& data_file = "menu.dat") {
        TmuxOptions options;
        options.start = false;
        options.dir = dir_.dir();
        options.environment = session;
        const char* path = std::getenv("PATH");
        options.environment.push_back("PATH=" + dir_.dir() + ":" + (path ? path : "/usr/bin:/bin"));
        write_file(dir_.path("fcitx5-remote"), kControllerStandIn);
        chmod(dir_.path("fcitx5-remote").c_str(), 0755);
        write_file(dir_.path("menu.dat"), kMenu);
        auto zel = std::make_unique<TmuxSession>(std::vector<std::string>{data_file}, options);
        zel->start();
        return zel;
    }
    std::string state() const { return read_file(dir_.path("state")); }
    std::string calls() const { return read_file(dir_.path("calls")); }

    ScratchDir dir_;
};

TEST_F(InputMethodOnTerminal, IsOffWhileTheMenuRunsAndGivenBackAtTheEnd) {
    write_file(dir_.path("state"), "2\n");
    auto zel = start({"DISPLAY=:99", "WAYLAND_DISPLAY="});
    ASSERT_TRUE(zel->wait_for("Input methods"));
    EXPECT_EQ(state(), "1\n") << "switched off at start-up";
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_exit());
    EXPECT_EQ(zel->standard_output(), "0/1 A echo a  \n");
    EXPECT_EQ(zel->status(), 1);
    EXPECT_EQ(state(), "2\n") << "given back";
    EXPECT_EQ(calls(), "\n\n-c\n\n-o\n");
}

TEST_F(InputMethodOnTerminal, IsGivenBackWhenTheDataFileCannotBeRead) {
    write_file(dir_.path("state"), "2\n");
    auto zel = start({"DISPLAY=:99"}, "missing.dat");
    ASSERT_TRUE(zel->wait_exit());
    EXPECT_EQ(zel->status(), 255);
    EXPECT_EQ(state(), "2\n");
    EXPECT_EQ(calls(), "\n\n-c\n-o\n");
}

TEST_F(InputMethodOnTerminal, IsNotReachedWithoutAGraphicalSession) {
    write_file(dir_.path("state"), "2\n");
    auto zel = start({"DISPLAY=", "WAYLAND_DISPLAY="});
    ASSERT_TRUE(zel->wait_for("Input methods"));
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_exit());
    EXPECT_EQ(zel->status(), 1);
    EXPECT_EQ(state(), "2\n");
    EXPECT_EQ(calls(), "") << "the controller was never run";
}

}  // namespace
