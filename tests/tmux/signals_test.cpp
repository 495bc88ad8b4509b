// Signals on a real terminal in every state zel can be in: the menu, the substitution dialog,
// the field editor and an external editor. Whatever ends zel gives the terminal back as it was
// (main screen, cursor shown, no mouse mode, the tty's modes) with nothing on standard output;
// Ctrl-Z gives it back while stopped, and fg brings the screen back as it was.
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

#include "support/test_support.h"
#include "tmux/tmux_harness.h"

namespace {

// Parent A's command holds the marker of the substitution set: choosing it opens the dialog.
const std::string kMenu = "#Signals\r\nA echo a \\x\r\n/a1 echo a1\r\nB echo b\r\n\\x one two\r\n";

// Runs until the test leaves a file "done" beside it, and no longer than 20 seconds.
const std::string kEditor =
    "#!/bin/sh\necho editing\ni=0\n"
    "while [ ! -e done ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n";

const char* const kModes = "#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{keypad_flag}";
const char* const kGivenBack = "0 1 0 0";
const char* const kMouseModes = "#{mouse_sgr_flag} #{mouse_button_flag} #{mouse_standard_flag}";

enum class State { menu, dialog, field_editor, external_editor };

const char* name_of(State state) {
    switch (state) {
        case State::menu:
            return "menu";
        case State::dialog:
            return "dialog";
        case State::field_editor:
            return "field_editor";
        case State::external_editor:
            return "external_editor";
    }
    return "";
}

// For the test names gtest prints.
void PrintTo(State state, std::ostream* out) {
    *out << name_of(state);
}

// How the signal comes: sent to zel, or Ctrl-Z typed and the job brought back with fg.
struct Way {
    const char* name;
    int signal_number;  // SIGTSTP: Ctrl-Z, then fg
};
const Way kWays[] = {
    {"SIGINT", SIGINT},
    {"SIGTERM", SIGTERM},
    {"SIGHUP", SIGHUP},
    {"Ctrl-Z and fg", SIGTSTP},
};

class SignalsOnTerminal : public testing::TestWithParam<std::tuple<State, std::string>> {
  protected:
    State state() const { return std::get<0>(GetParam()); }

    // zel started on the menu and brought into the state under test.
    std::unique_ptr<TmuxSession> start_in_state() {
        TmuxOptions options = TmuxOptions::with_term(std::get<1>(GetParam()));
        options.start = false;
        std::vector<std::string> arguments = {"menu.dat"};
        if (state() == State::external_editor) arguments.push_back("e./editor.sh");
        auto zel = std::make_unique<TmuxSession>(arguments, options);
        write_file(zel->path("menu.dat"), kMenu);
        write_file(zel->path("editor.sh"), kEditor);
        std::filesystem::permissions(zel->path("editor.sh"), std::filesystem::perms::owner_all);
        zel->start();
        EXPECT_TRUE(zel->wait_for(" 2:B"));
        zel->send_mouse_report("\x1b[<35;10;10M");  // the first report only places the pointer
        EXPECT_TRUE(zel->wait_quiet());
        switch (state()) {
            case State::menu:
                break;
            case State::dialog:
                zel->send_keys({"Enter"});
                EXPECT_TRUE(zel->wait_for(" : two"));
                break;
            case State::field_editor:
                // Right button held, two left clicks: the item editor on parent A.
                zel->right_hold(2);
                EXPECT_TRUE(zel->wait_for(utf8(u8"項目の編集")));
                break;
            case State::external_editor:
                zel->mouse_click(1);  // the middle button
                EXPECT_TRUE(zel->wait_for("editing"));
                break;
        }
        EXPECT_TRUE(zel->wait_quiet());
        return zel;
    }

    // The external editor ends, and zel shows the menu again.
    static testing::AssertionResult finish_editor(TmuxSession& zel) {
        write_file(zel.path("done"), "");
        return zel.wait_for(" 2:B");
    }

    static void expect_given_back(TmuxSession& zel, int status) {
        ASSERT_TRUE(zel.wait_exit());
        EXPECT_EQ(zel.status(), status);
        EXPECT_EQ(zel.standard_output(), "");
        EXPECT_EQ(zel.display(kModes), kGivenBack);
        EXPECT_EQ(zel.display(kMouseModes), "0 0 0");
        EXPECT_EQ(zel.stty_after(), zel.stty_before());
    }
};

TEST_P(SignalsOnTerminal, TheTerminalIsGivenBack) {
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        auto zel = start_in_state();
        if (way.signal_number == SIGTSTP) {
            const std::string shown = zel->screen_text();
            const std::string modes = zel->display(kModes);
            zel->send_keys({"C-z"});
            ASSERT_TRUE(zel->wait_stopped());
            EXPECT_EQ(zel->display(kModes), kGivenBack);
            EXPECT_EQ(zel->stty_stopped(), zel->stty_before());
            zel->resume();
            if (state() == State::external_editor) {
                // The editor had the terminal and goes on; the menu comes back after it.
                ASSERT_TRUE(finish_editor(*zel));
            } else {
                ASSERT_TRUE(zel->wait_quiet());
                EXPECT_EQ(zel->screen_text(), shown);
                EXPECT_EQ(zel->display(kModes), modes);
            }
            zel->send_keys({"C-c"});
            expect_given_back(*zel, 128 + SIGINT);
        } else if (state() == State::external_editor && way.signal_number == SIGINT) {
            // As with system(): the interrupt belongs to the command that has the terminal.
            zel->signal(SIGINT);
            usleep(300 * 1000);
            EXPECT_FALSE(zel->exited());
            ASSERT_TRUE(finish_editor(*zel));
            EXPECT_EQ(zel->display("#{alternate_on} #{mouse_any_flag}"), "1 1");
            zel->send_keys({"C-c"});
            expect_given_back(*zel, 128 + SIGINT);
        } else {
            zel->signal(way.signal_number);
            expect_given_back(*zel, 128 + way.signal_number);
            if (state() == State::external_editor) write_file(zel->path("done"), "");
        }
        EXPECT_EQ(read_file(zel->path("menu.dat")), kMenu);
    }
}

INSTANTIATE_TEST_SUITE_P(States, SignalsOnTerminal,
                         testing::Combine(testing::Values(State::menu, State::dialog,
                                                          State::field_editor,
                                                          State::external_editor),
                                          testing::ValuesIn(kTerminalTypes)),
                         [](const auto& info) {
                             std::string name = std::string(name_of(std::get<0>(info.param))) +
                                                "_" + std::get<1>(info.param);
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
