// The shell files in real bash and zsh: the z function and the Alt-z widget around zel.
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
    std::vector<std::string> arguments;  // bash or zsh, interactive, reading only `rc_file`
    const char* rc_file;
    const char* shell_file;
};

void PrintTo(const Shell& shell, std::ostream* out) {
    *out << shell.name;
}

const Shell kShells[] = {
    {"bash", {"bash", "--noprofile", "--rcfile", "rc", "-i"}, "rc", "shell/zel.bash"},
    {"zsh", {"zsh", "-i"}, ".zshrc", "shell/zel.zsh"},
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
    // The shell in a pane, its rc file sourcing the shell file; zel is build/zel.
    std::unique_ptr<TmuxSession> start(const std::string& menu = "menu.dat") {
        const Shell& shell = GetParam();
        TmuxOptions options;
        options.start = false;
        options.binary = shell.arguments[0];
        options.output = TmuxOptions::Output::terminal;
        options.errors_to_terminal = true;
        const std::string bin = std::filesystem::path(ZEL_BINARY).parent_path();
        options.environment = {"PATH=" + bin + ":/usr/bin:/bin", "ZEL_MENU=" + menu,
                               "XDG_CONFIG_HOME=", "HISTFILE=history", "ZDOTDIR=."};
        auto session = std::make_unique<TmuxSession>(
            std::vector<std::string>(shell.arguments.begin() + 1, shell.arguments.end()), options);
        write_file(session->path("menu.dat"), kMenu);
        write_file(session->path(shell.rc_file), "PS1='$ '\nsource " + std::string(ZEL_SOURCE_DIR) +
                                                     "/" + shell.shell_file + "\n");
        session->start();
        EXPECT_TRUE(session->wait_for("$"));
        return session;
    }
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

TEST_P(ShellFiles, ZRunsTheChosenLineInTheShellAndKeepsItInTheHistory) {
    auto shell = start();
    shell->send_text("z\r");
    ASSERT_TRUE(shell->wait_for(" 2:<u>"));
    shell->send_keys({"Enter"});
    ASSERT_TRUE(shell->wait_for(kAwkwardRun));
    shell->send_keys({"Up"});
    EXPECT_TRUE(shell->wait_for("$ " + kAwkward));
    shell->send_keys({"C-u"});

    shell->send_text("z p2\r");  // options reach zel: the cursor starts on entry 2
    ASSERT_TRUE(shell->wait_for(" 2:<u>"));
    shell->send_keys({"Enter"});
    ASSERT_TRUE(shell->wait_for("[日本]"));

    shell->send_text("z; echo \"status $?\"\r");  // nothing chosen, nothing run
    ASSERT_TRUE(shell->wait_for(" 2:<u>"));
    shell->send_keys({"C-c"});
    EXPECT_TRUE(shell->wait_for("status 130"));
}

// The starter menu's lines hold no "#": put by Alt-z in the middle of a command line, they leave
// the rest of it to run.
TEST_P(ShellFiles, TheStarterMenusLinesLeaveTheRestOfTheCommandLineToRun) {
    auto shell = start(std::string(ZEL_SOURCE_DIR) + "/examples/menu-utf8.dat");
    shell->send_text("; echo rest$((1+1))");
    shell->send_keys({"C-a", "M-z"});
    ASSERT_TRUE(shell->wait_for(" 2:cd"));
    shell->send_keys({"Down", "Enter"});  // parent 2, "cd ~", in front of the rest
    ASSERT_TRUE(shell->wait_for("$ cd ~; echo rest$((1+1))"));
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
    const std::string marker =
        std::string("# ~/.") + (shell.name == std::string("bash") ? "bashrc" : "zshrc") + "\n";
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
    options.environment = {"ZDOTDIR=."};
    TmuxSession session(
        std::vector<std::string>(shell.arguments.begin() + 1, shell.arguments.end()), options);
    write_file(session.path(shell.rc_file), "PS1='$ '\n" + line + "\n");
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

INSTANTIATE_TEST_SUITE_P(Shells, ShellFiles, testing::ValuesIn(kShells),
                         [](const testing::TestParamInfo<Shell>& info) { return info.param.name; });

}  // namespace
