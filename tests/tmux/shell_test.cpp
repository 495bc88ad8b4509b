// The shell files in real bash, zsh and fish: the z function and the Alt-z widget around zel.
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "charset/sjis_literal.h"
#include "run/program_texts.h"
#include "support/test_support.h"
#include "tmux/tmux_harness.h"

namespace {

struct Shell {
    const char* name;
    std::vector<std::string> arguments;  // the shell, interactive, reading only `rc_file`
    const char* rc_file;
    const char* shell_file;
    const char* prompt;         // the line of the rc file that makes the prompt "$ "
    const char* readme_marker;  // the README's comment above the line that sources the file
    // A `z` the user had before, each saying "old z": a function and an alias.
    const char* old_function;
    const char* old_alias;
    const char* last_status;  // the last command's status
    const char* two;          // an expression that is 2
};

void PrintTo(const Shell& shell, std::ostream* out) {
    *out << shell.name;
}

const Shell kShells[] = {
    {"bash",
     {"bash", "--noprofile", "--rcfile", "rc", "-i"},
     "rc",
     "shell/zel.bash",
     "PS1='$ '",
     "# ~/.bashrc",
     "z() { echo old z; }",
     "alias z='echo old z'",
     "$?",
     "$((1+1))"},
    {"zsh",
     {"zsh", "-i"},
     ".zshrc",
     "shell/zel.zsh",
     "PS1='$ '",
     "# ~/.zshrc",
     "z() { echo old z; }",
     "alias z='echo old z'",
     "$?",
     "$((1+1))"},
    // Its own history (--no-config would keep none), no greeting, no suggestion after the cursor:
    // the screen shows only what was typed.
    {"fish",
     {"fish", "-i"},
     "config/fish/config.fish",
     "shell/zel.fish",
     "function fish_prompt; printf '$ '; end; set -g fish_greeting; "
     "set -g fish_autosuggestion_enabled 0",
     "# ~/.config/fish/config.fish",
     "function z; echo old z; end",
     "alias z 'echo old z'",
     "$status",
     "(math 1+1)"},
};

// Quotes, a dollar, backslashes and kanji whose second byte is a backslash (表, ソ), as the
// Shift-JIS menu file holds them; the second line is in UTF-8 already.
const std::string kAwkwardSjis = R"(printf '%s|' "it's" '$HOME' 'a\b' 表ソ "x\"y" \\z; echo)"_sj;
const std::string kAwkward = printed(kAwkwardSjis);
const std::string kAwkwardRun = R"(it's|$HOME|a\b|表ソ|x"y|\z|)";
const std::string kUtf8Line = R"(printf '[%s]\n' 日本)";
const std::string kMenu = "#シェル\r\n<一> "_sj + kAwkwardSjis + "\r\n<u> " + kUtf8Line + "\r\n";

class ShellFiles : public testing::TestWithParam<Shell> {
  protected:
    // The shell in a pane, its home the pane's directory, its rc file running `before` and then
    // sourcing the shell file; zel is build/zel, and home/bin is on PATH before it. An empty
    // `menu` leaves ZEL_MENU empty: the default menu, under home/config.
    std::unique_ptr<TmuxSession> start(const std::string& menu = "menu.dat",
                                       const std::string& before = "",
                                       std::vector<std::string> environment = {}) {
        const Shell& shell = GetParam();
        TmuxOptions options;
        options.start = false;
        options.dir = home.dir();
        options.binary = shell.arguments[0];
        options.output = TmuxOptions::Output::terminal;
        options.errors_to_terminal = true;
        const std::string bin = std::filesystem::path(ZEL_BINARY).parent_path();
        options.environment = {"PATH=" + home.path("bin") + ":" + bin + ":/usr/bin:/bin",
                               "ZEL_MENU=" + menu,
                               "HOME=" + home.dir(),
                               "XDG_CONFIG_HOME=" + home.path("config"),
                               "XDG_DATA_HOME=" + home.path("data"),
                               "HISTFILE=history",
                               "ZDOTDIR=."};
        options.environment.insert(options.environment.end(), environment.begin(),
                                   environment.end());
        // fish makes completions from every manual page in the background unless they are there.
        std::filesystem::create_directories(home.path("data/fish/generated_completions"));
        auto session = std::make_unique<TmuxSession>(
            std::vector<std::string>(shell.arguments.begin() + 1, shell.arguments.end()), options);
        write_file(session->path("menu.dat"), kMenu);
        std::filesystem::create_directories(
            std::filesystem::path(session->path(shell.rc_file)).parent_path());
        write_file(session->path(shell.rc_file), std::string(shell.prompt) + "\n" + before +
                                                     "\nsource " + ZEL_SOURCE_DIR + "/" +
                                                     shell.shell_file + "\n");
        session->start();
        EXPECT_TRUE(session->wait_for("$"));
        return session;
    }

    ScratchDir home;
};

TEST_P(ShellFiles, TheWidgetPutsTheChosenLineAtTheCursorAsTheMenuHasIt) {
    auto shell = start();
    shell->send_keys({"M-z"});
    ASSERT_TRUE(shell->wait_for(" 2:<u>"));
    shell->send_keys({"Enter"});
    ASSERT_TRUE(shell->wait_for("$ " + kAwkward));
    shell->send_keys({"Enter"});  // nothing ran before: the user's Enter runs it
    ASSERT_TRUE(shell->wait_for(kAwkwardRun));

    shell->send_text("AB");
    shell->send_keys({"Left", "M-z"});
    ASSERT_TRUE(shell->wait_for(" 2:<u>"));
    shell->send_keys({"Down", "Enter"});
    ASSERT_TRUE(shell->wait_for("$ A" + kUtf8Line + "B"));
    shell->send_text("C");  // the cursor stands after the inserted text
    EXPECT_TRUE(shell->wait_for("$ A" + kUtf8Line + "CB"));
}

TEST_P(ShellFiles, EscOrCtrlCInTheMenuLeavesTheCommandLineAsItWas) {
    auto shell = start();
    for (const char* key : {"Escape", "C-c"}) {
        SCOPED_TRACE(key);
        shell->send_text("keep");
        shell->send_keys({"M-z"});
        ASSERT_TRUE(shell->wait_for(" 2:<u>"));
        shell->send_keys({key});
        // Back from the menu's screen; keys typed while zel gives the terminal back can be lost.
        ASSERT_TRUE(shell->wait_for("$ keep"));
        ASSERT_TRUE(shell->wait_quiet());
        shell->send_text("!");
        EXPECT_TRUE(shell->wait_for("$ keep!"));
        shell->send_keys({"C-u"});
        ASSERT_TRUE(shell->wait_quiet());
    }
}

// The history holds the line typed and then the chosen one, as if both had been typed.
TEST_P(ShellFiles, ZRunsTheChosenLineInTheShellAndKeepsItInTheHistory) {
    auto shell = start();
    shell->send_text("echo typed; z\r");
    ASSERT_TRUE(shell->wait_for(" 2:<u>"));
    shell->send_keys({"Enter"});
    ASSERT_TRUE(shell->wait_for(kAwkwardRun));
    shell->send_keys({"C-l"});
    ASSERT_TRUE(shell->wait_quiet());
    shell->send_keys({"Up"});
    EXPECT_TRUE(shell->wait_for("$ " + kAwkward));
    shell->send_keys({"Up"});
    EXPECT_TRUE(shell->wait_for("$ echo typed; z"));
    shell->send_keys({"C-u"});

    shell->send_text("z p2\r");  // options reach zel: the cursor starts on entry 2
    ASSERT_TRUE(shell->wait_for(" 2:<u>"));
    shell->send_keys({"Enter"});
    ASSERT_TRUE(shell->wait_for("[日本]"));

    shell->send_text("z; echo \"status \"" + std::string(GetParam().last_status) +
                     "\r");  // nothing chosen, nothing run
    ASSERT_TRUE(shell->wait_for(" 2:<u>"));
    shell->send_keys({"C-c"});
    EXPECT_TRUE(shell->wait_for("status 130"));
}

// The starter menu's lines hold no "#": put by Alt-z in the middle of a command line, they leave
// the rest of it to run.
TEST_P(ShellFiles, TheStarterMenusLinesLeaveTheRestOfTheCommandLineToRun) {
    auto shell = start(std::string(ZEL_SOURCE_DIR) + "/examples/menu-utf8.dat");
    const std::string rest = "; echo rest" + std::string(GetParam().two);
    shell->send_text(rest);
    shell->send_keys({"C-a", "M-z"});
    ASSERT_TRUE(shell->wait_for(" 2:cd"));
    shell->send_keys({"Down", "Enter"});  // parent 2, "cd ~", in front of the rest
    ASSERT_TRUE(shell->wait_for("$ cd ~" + rest));
    shell->send_keys({"Enter"});
    EXPECT_TRUE(shell->wait_for("\nrest2"));
}

// With option w the parent's line comes first and the child's "<label>" is the bracketed text
// that goes: the shell reads no redirection into it, and no file is read or written.
TEST_P(ShellFiles, TheStarterMenuIsSafeWithOptionW) {
    auto shell = start(std::string(ZEL_SOURCE_DIR) + "/examples/menu-utf8.dat");
    const auto files_before = std::distance(std::filesystem::directory_iterator(shell->dir()),
                                            std::filesystem::directory_iterator());
    shell->send_text("z w; echo \"ended\"\r");
    ASSERT_TRUE(shell->wait_for(" 2:cd"));
    shell->send_keys({"Down", "Right"});  // the children of the second parent, a cd
    ASSERT_TRUE(shell->wait_quiet());
    shell->send_keys({"Enter"});
    EXPECT_TRUE(shell->wait_for("ended"));
    EXPECT_EQ(shell->screen_text().find("No such file"), std::string::npos) << shell->screen_text();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shell->dir()),
                            std::filesystem::directory_iterator()),
              files_before);
}

// The start-up line the README gives stays quiet once the shell file is gone (the package
// removed): no message, the prompt as usual.
TEST_P(ShellFiles, TheReadmesStartUpLineIsQuietWithoutTheShellFile) {
    const Shell& shell = GetParam();
    const std::string readme = read_file(std::string(ZEL_SOURCE_DIR) + "/README.md");
    const std::string marker = std::string(shell.readme_marker) + "\n";
    const std::size_t at = readme.find(marker);
    ASSERT_NE(at, std::string::npos);
    std::string line = readme.substr(at + marker.size());
    line = line.substr(0, line.find('\n'));
    ASSERT_NE(line.find("/usr/share/zel/"), std::string::npos) << line;
    for (std::size_t k; (k = line.find("/usr/share/zel/")) != std::string::npos;)
        line.replace(k, 15, "/nonexistent/zel/");
    TmuxOptions options;
    options.start = false;
    options.binary = shell.arguments[0];
    options.output = TmuxOptions::Output::terminal;
    options.errors_to_terminal = true;
    options.dir = home.dir();
    options.environment = {"ZDOTDIR=.", "XDG_CONFIG_HOME=" + home.path("config"),
                           "XDG_DATA_HOME=" + home.path("data")};
    std::filesystem::create_directories(home.path("data/fish/generated_completions"));
    std::filesystem::create_directories(
        std::filesystem::path(home.path(shell.rc_file)).parent_path());
    TmuxSession session(
        std::vector<std::string>(shell.arguments.begin() + 1, shell.arguments.end()), options);
    write_file(session.path(shell.rc_file), std::string(shell.prompt) + "\n" + line + "\n");
    session.start();
    ASSERT_TRUE(session.wait_for("$"));
    ASSERT_TRUE(session.wait_quiet());
    EXPECT_EQ(session.row(1), "$") << session.screen_text();
}

TEST_P(ShellFiles, AMissingMenuIsNamedWithHowToStartOneFromTheExample) {
    auto shell = start("missing/menu.dat");
    shell->send_text("z\r");
    EXPECT_TRUE(shell->wait_for("no menu file at missing/menu.dat"));
    EXPECT_TRUE(shell->wait_for("cp " + std::string(ZEL_SOURCE_DIR) + "/examples/menu-utf8.dat"));
    shell->send_text("keep");
    shell->send_keys({"M-z"});
    ASSERT_TRUE(shell->wait_quiet());
    shell->send_text("!");
    EXPECT_TRUE(shell->wait_for("$ keep!"));
}

// Without ZEL_MENU the menu is the one zel opens by itself; where it is missing the way to start
// it is `zel --init`, which makes the menu that z then shows.
TEST_P(ShellFiles, AMissingDefaultMenuIsStartedWithZelInit) {
    auto shell = start("");
    shell->send_text("z\r");
    EXPECT_TRUE(shell->wait_for("no menu file at " + home.path("config/zel/menu.dat")));
    EXPECT_TRUE(shell->wait_for("\n  zel --init"));
    shell->send_text("zel --init && z\r");
    EXPECT_TRUE(shell->wait_for(" 2:cd"));  // the starter menu
    shell->send_keys({"Escape"});
    EXPECT_TRUE(shell->wait_for("$ "));
}

// A z the user had stays z: the function is zm instead, said once at start; ZEL_FUNCTION names
// it, and then nothing is said.
TEST_P(ShellFiles, AnExistingZStaysAndTheFunctionTakesAnotherName) {
    const Shell& shell_kind = GetParam();
    struct Case {
        const char* kind;
        std::string before;
        bool command;  // a program z on PATH
    };
    const Case cases[] = {
        {"function", shell_kind.old_function, false},
        {"alias", shell_kind.old_alias, false},
        {"command", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::filesystem::remove_all(home.path("bin"));
        if (c.command) {
            std::filesystem::create_directories(home.path("bin"));
            write_file(home.path("bin/z"), "#!/bin/sh\necho old z\n");
            std::filesystem::permissions(home.path("bin/z"), std::filesystem::perms::owner_all);
        }
        auto shell = start("menu.dat", c.before);
        EXPECT_TRUE(shell->wait_for("zel: z is taken (")) << shell->screen_text();
        EXPECT_TRUE(shell->wait_for("the menu is zm here"));
        shell->send_text("z\r");
        EXPECT_TRUE(shell->wait_for("\nold z"));
        shell->send_text("zm p2\r");
        ASSERT_TRUE(shell->wait_for(" 2:<u>"));
        shell->send_keys({"Enter"});
        EXPECT_TRUE(shell->wait_for("[日本]"));
    }
    std::filesystem::remove_all(home.path("bin"));
    auto named = start("menu.dat", shell_kind.old_function, {"ZEL_FUNCTION=menu"});
    named->send_text("menu p2\r");
    ASSERT_TRUE(named->wait_for(" 2:<u>"));
    named->send_keys({"Enter"});
    EXPECT_TRUE(named->wait_for("[日本]"));
    EXPECT_EQ(named->screen_text().find("taken"), std::string::npos) << named->screen_text();
    named->send_text("z\r");
    EXPECT_TRUE(named->wait_for("\nold z"));
}

// A ZEL_FUNCTION that is no name is never run as code.
TEST_P(ShellFiles, AFunctionNameThatIsCodeRunsNothing) {
    auto shell = start("menu.dat", "", {"ZEL_FUNCTION=x;touch made;y"});
    shell->send_text("echo \"started $HOME\"\r");
    ASSERT_TRUE(shell->wait_for("started " + home.dir()));
    EXPECT_FALSE(std::filesystem::exists(home.path("made")));
}

INSTANTIATE_TEST_SUITE_P(Shells, ShellFiles, testing::ValuesIn(kShells),
                         [](const testing::TestParamInfo<Shell>& info) { return info.param.name; });

}  // namespace
