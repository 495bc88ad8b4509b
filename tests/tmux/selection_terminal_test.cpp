// Moving through the example menu on a real terminal: keys of both conventions, typed numbers,
// mouse motion in both report encodings, the wheel and the right-button labels; the exit status
// tells which entry was chosen (list number times 30 plus entry number).
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"
#include "tmux/tmux_harness.h"

namespace {

// Mouse reports as a terminal writes them: SGR (button code, column, row; M press, m release)
// and the normal form (three bytes with 32 added).
std::string sgr(int code, int column, int row, bool release = false) {
    return "\x1b[<" + std::to_string(code) + ";" + std::to_string(column) + ";" +
           std::to_string(row) + (release ? "m" : "M");
}
std::string normal(int code, int column, int row) {
    return std::string("\x1b[M") + static_cast<char>(32 + code) + static_cast<char>(32 + column) +
           static_cast<char>(32 + row);
}

using Encoder = std::function<std::string(int code, int column, int row, bool release)>;
const Encoder kSgr = [](int code, int column, int row, bool release) {
    return sgr(code, column, row, release);
};
// The normal form has no release of its own: code 3 is "all buttons up".
const Encoder kNormal = [](int code, int column, int row, bool release) {
    return normal(release ? 3 : code, column, row);
};

int status_after_enter(TmuxSession& zel) {
    EXPECT_TRUE(zel.wait_quiet());
    zel.send_keys({"Enter"});
    EXPECT_TRUE(zel.wait_exit());
    return zel.status();
}

class SelectionOnTerminal : public testing::TestWithParam<std::string> {
  protected:
    std::unique_ptr<TmuxSession> start() {
        TmuxOptions options = TmuxOptions::with_term(GetParam());
        options.start = false;
        auto zel = std::make_unique<TmuxSession>(std::vector<std::string>{"menu.dat"}, options);
        write_file(zel->path("menu.dat"),
                   read_file(std::string(ZEL_SOURCE_DIR) + "/examples/menu.dat"));
        zel->start();
        EXPECT_TRUE(zel->wait_for("1:<"));
        return zel;
    }
    // One report, with time for the polling loops to see it.
    static void report(TmuxSession& zel, const std::string& bytes) {
        zel.send_bytes(bytes);
        ::usleep(80 * 1000);
    }
};

struct KeyScript {
    const char* name;
    std::vector<std::string> keys;  // tmux key names, or "text:..." for literal text
    int status;
};

TEST_P(SelectionOnTerminal, KeysOfBothConventionsAndNumbersMoveTheBar) {
    const std::vector<KeyScript> scripts = {
        {"enter chooses the first parent", {}, 1},
        {"arrows down", {"Down", "Down"}, 3},
        {"arrow up wraps", {"Up"}, 6},
        {"PC-98 down and up", {"C-j", "C-j", "C-j", "C-k"}, 3},
        {"right opens, down moves", {"Right", "Down", "Down"}, 33},
        {"PC-98 right", {"C-l", "C-j", "C-j"}, 33},
        {"left leaves", {"Right", "Down", "Left"}, 1},
        {"backspace leaves", {"Down", "Right", "BSpace", "Down"}, 3},
        {"capital letters", {"text:PMPH"}, 61},
        {"number with enter moves to a parent with children", {"text:3", "Enter"}, 3},
        {"number past the list", {"text:12"}, 1},
        {"zero and enter", {"Down", "text:0", "Enter"}, 2},
        {"number inside a child list", {"Right", "text:4", "Enter"}, -1},
    };
    for (const KeyScript& script : scripts) {
        SCOPED_TRACE(script.name);
        auto zel = start();
        for (const std::string& key : script.keys) {
            if (key.rfind("text:", 0) == 0) {
                zel->send_text(key.substr(5));
            } else {
                zel->send_keys({key});
            }
        }
        if (script.status < 0) {  // the number chose at once
            ASSERT_TRUE(zel->wait_exit());
            EXPECT_EQ(zel->status(), 34);
        } else {
            EXPECT_EQ(status_after_enter(*zel), script.status);
        }
    }
}

TEST_P(SelectionOnTerminal, TheChildColumnFollowsTheBarAndTheNumberPromptStays) {
    auto zel = start();
    zel->send_keys({"Down"});
    ASSERT_TRUE(zel->wait_for(utf8(u8"<移動> ★")));  // "★" is one column here, two on DOS
    EXPECT_EQ(zel->row(3), utf8(u8" 1:<ファイル>        2:<一つ上>"));
    zel->send_text("5");
    ASSERT_TRUE(zel->wait_for(utf8(u8"番号入力 :5")));
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_for(utf8(u8"<システム> ★")));
    EXPECT_EQ(zel->row(20), utf8(u8" 番号入力 :5"));
    zel->send_keys({"C-c"});
    ASSERT_TRUE(zel->wait_exit());
}

struct MouseScript {
    const char* name;
    std::function<void(TmuxSession&, const Encoder&)> steps;
    int status;
};

// Home is (40, 40) with the default step values: three cells of motion make one step.
// The pointer puts the bar on the item it is over, in either column, and leaves it over
// anything else; the wheel steps; a click chooses the item it is on.
TEST_P(SelectionOnTerminal, MousePointingWheelAndClicksInBothEncodings) {
    const auto move = [](TmuxSession& zel, const Encoder& e, int column, int row) {
        report(zel, e(35, column, row, false));
    };
    const std::vector<MouseScript> scripts = {
        {"onto a parent", [&](TmuxSession& z, const Encoder& e) { move(z, e, 3, 5); }, 3},
        {"onto a child", [&](TmuxSession& z, const Encoder& e) { move(z, e, 23, 4); }, 33},
        {"over blank cells the bar stays",
         [&](TmuxSession& z, const Encoder& e) {
             move(z, e, 3, 5);
             move(z, e, 60, 20);
             move(z, e, 40, 1);
         },
         3},
        {"the wheel steps once a notch",
         [&](TmuxSession& z, const Encoder& e) {
             report(z, e(65, 10, 10, false));
             report(z, e(65, 10, 10, false));
             report(z, e(64, 10, 10, false));
         },
         2},
    };
    for (const auto& [encoding, encoder] :
         std::vector<std::pair<const char*, Encoder>>{{"sgr", kSgr}, {"normal", kNormal}}) {
        for (const MouseScript& script : scripts) {
            SCOPED_TRACE(std::string(encoding) + ": " + script.name);
            auto zel = start();
            move(*zel, encoder, 10, 10);  // on an end title: no item
            script.steps(*zel, encoder);
            EXPECT_EQ(status_after_enter(*zel), script.status);
        }
        SCOPED_TRACE(std::string(encoding) + ": a left click chooses the child it is on");
        auto zel = start();
        zel->send_keys({"Down", "Right"});
        ASSERT_TRUE(zel->wait_quiet());
        report(*zel, encoder(0, 23, 4, false));
        report(*zel, encoder(0, 23, 4, true));
        ASSERT_TRUE(zel->wait_exit());
        EXPECT_EQ(zel->status(), 63);
    }
}

TEST_P(SelectionOnTerminal, TheRightButtonLabelsNameWhatItsReleaseStarts) {
    auto zel = start();
    report(*zel, sgr(35, 10, 10));
    report(*zel, sgr(2, 10, 10));
    const std::string labels[] = {utf8(u8"ｴﾃﾞｨﾀ"), utf8(u8"編集"), utf8(u8"削除"), utf8(u8"ｺﾋﾟｰ"),
                                  ""};
    for (const std::string& label : labels) {
        SCOPED_TRACE(label);
        report(*zel, sgr(0, 10, 10));
        report(*zel, sgr(0, 10, 10, true));
        ASSERT_TRUE(zel->wait_quiet());
        EXPECT_EQ(zel->row(25), label.empty() ? "" : std::string(72, ' ') + label);
    }
    report(*zel, sgr(2, 10, 10, true));  // five clicks: nothing starts, the bar stays
    EXPECT_EQ(status_after_enter(*zel), 1);
}

INSTANTIATE_TEST_SUITE_P(Terminals, SelectionOnTerminal, testing::ValuesIn(kTerminalTypes),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace

namespace {

// A split pane, the screens a terminal starts with, 80x24, and the DOS screen's 25 rows.
const std::vector<int> kRows = {15, 24, 25};

// Title on row 1; Alpha, Beta, Gamma on rows 2-4 (" 1:Alpha" ...), "End" on row 5. With the
// bar on Alpha the child column shows " 1:one" and " 2:two" on rows 2 and 3 from column 21.
const std::string kPointingMenu =
    "#Title\nAlpha cmd-a\n/one child-one\n/two child-two\nBeta cmd-b\nGamma cmd-g\n"
    "/three child-three\n$End\n";

// The last colour sequence the captured screen sets before `text`.
std::string colour_of(const std::string& shown, const std::string& text) {
    const std::size_t at = shown.find(text);
    if (at == std::string::npos) return "missing";
    const std::size_t sequence = shown.rfind("\x1b[", at);
    if (sequence == std::string::npos) return "";
    return shown.substr(sequence, shown.find('m', sequence) + 1 - sequence);
}

// The text the captured screen shows on a background (or in reverse video), row by row: what
// stands out as the bar.
std::string on_background(const std::string& shown) {
    std::string lit;
    bool background = false, reverse = false, was_lit = false;
    for (std::size_t k = 0; k < shown.size(); ++k) {
        if (shown.compare(k, 2, "\x1b[") == 0) {
            const std::size_t end = shown.find('m', k);
            std::string parameters = shown.substr(k + 2, end - k - 2) + ";";
            for (std::size_t from = 0, to; (to = parameters.find(';', from)) != std::string::npos;
                 from = to + 1) {
                const int p = to == from ? 0 : std::stoi(parameters.substr(from, to - from));
                if (p == 0) background = reverse = false;
                if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107)) background = true;
                if (p == 49) background = false;
                if (p == 7) reverse = true;
                if (p == 27) reverse = false;
            }
            k = end;
            continue;
        }
        const bool now_lit = background || reverse;
        if (shown[k] == '\n') {
            if (was_lit) lit += '\n';
            was_lit = false;
            continue;
        }
        if (now_lit) lit += shown[k];
        was_lit = was_lit || now_lit;
    }
    return lit;
}

class PointingOnTerminal : public testing::TestWithParam<int> {
  protected:
    std::unique_ptr<TmuxSession> start(const std::string& menu = kPointingMenu,
                                       std::vector<std::string> environment = {}) {
        TmuxOptions options;
        options.rows = GetParam();
        options.environment = std::move(environment);
        auto zel = start_on_menu(menu, std::move(options));
        write_file(zel->path("editor.sh"), "printf 'Added cmd-added\\n' >> \"$1\"\n");
        EXPECT_TRUE(zel->wait_for("End"));
        zel->send_mouse_report(sgr(35, 50, 12));  // the first report only places the pointer
        EXPECT_TRUE(zel->wait_quiet());
        return zel;
    }
    static void click_at(TmuxSession& zel, int button, int column, int row) {
        zel.send_mouse_report(sgr(button, column, row));
        zel.send_mouse_report(sgr(button, column, row, true));
    }
};

struct ClickScript {
    const char* name;
    std::vector<std::string> keys;  // before the click
    int column, row;
    int status;
    std::vector<std::string> after = {};  // after a click that chose nothing
};

TEST_P(PointingOnTerminal, AClickChoosesTheItemItIsOnInEitherColumn) {
    const std::vector<ClickScript> scripts = {
        {"a parent", {}, 2, 4, 3},
        {"the end of a parent's label", {}, 7, 3, 2},
        {"a child of the bar's parent", {}, 23, 3, 32},
        {"off the items: nothing", {"Down"}, 50, 12, 3, {"Down", "Enter"}},
        {"past a label: nothing", {}, 10, 3, 2, {"Down", "Enter"}},
        {"the title row: nothing", {}, 3, 1, 2, {"Down", "Enter"}},
        {"below the menu: nothing", {}, 3, GetParam(), 2, {"Down", "Enter"}},
        {"a parent from inside a child list", {"Down", "Down", "Right"}, 3, 2, 1},
        {"a child inside the open list", {"Down", "Down", "Right"}, 21, 2, 91},
    };
    for (const ClickScript& script : scripts) {
        SCOPED_TRACE(script.name);
        auto zel = start();
        if (!script.keys.empty()) {
            zel->send_keys(script.keys);
            ASSERT_TRUE(zel->wait_quiet());
        }
        click_at(*zel, 0, script.column, script.row);
        if (!script.after.empty()) {
            ASSERT_TRUE(zel->wait_quiet());
            zel->send_keys(script.after);
        }
        ASSERT_TRUE(zel->wait_exit());
        EXPECT_EQ(zel->status(), script.status);
    }
}

// A plain right click adds in front of the item under the bar: the press put the bar on Gamma.
TEST_P(PointingOnTerminal, ARightPressPutsTheBarOnTheItemForTheCommand) {
    auto zel = start();
    click_at(*zel, 2, 3, 4);
    ASSERT_TRUE(zel->wait_for(utf8(u8"親項目として追加")));
    zel->send_text("New cmd-n");
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_for(" 3:New"));
    EXPECT_EQ(read_file(zel->path("menu.dat")),
              "#Title\nAlpha cmd-a\n/one child-one\n/two child-two\nBeta cmd-b\nNew cmd-n\n"
              "Gamma cmd-g\n/three child-three\n$End\n");
    zel->send_keys({"C-c"});
    ASSERT_TRUE(zel->wait_exit());
}

TEST_P(PointingOnTerminal, TheGestureLabelsAreOnTheLastRow) {
    const int last = GetParam();
    auto zel = start();
    zel->send_mouse_report(sgr(2, 50, 12));
    const std::string labels[] = {utf8(u8"ｴﾃﾞｨﾀ"), utf8(u8"編集"), utf8(u8"削除"), utf8(u8"ｺﾋﾟｰ")};
    for (const std::string& label : labels) {
        SCOPED_TRACE(label);
        click_at(*zel, 0, 2, 4);  // the clicks count, wherever they are
        ASSERT_TRUE(zel->wait_quiet());
        EXPECT_EQ(zel->row(last), std::string(72, ' ') + label);
    }
    click_at(*zel, 0, 50, 12);
    zel->send_mouse_report(sgr(2, 50, 12, true));  // five clicks: nothing starts
    EXPECT_EQ(status_after_enter(*zel), 1);
}

// The substitution dialog lights the choice Enter would take from its first screen; a click on
// another choice takes that one.
TEST_P(PointingOnTerminal, TheSubstitutionDialogLightsItsFirstChoiceAndTakesAClickedOne) {
    auto zel = start("Pick echo \\X\n\\X x1 x2 x3\n$End\n");
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_for(" : x3"));
    ASSERT_TRUE(zel->wait_quiet());
    const std::string shown = zel->screen_with_colours();
    EXPECT_NE(colour_of(shown, ": x1"), colour_of(shown, ": x2")) << shown;
    EXPECT_EQ(colour_of(shown, ": x3"), colour_of(shown, ": x2")) << shown;
    click_at(*zel, 0, 4, 8);
    ASSERT_TRUE(zel->wait_exit());
    EXPECT_EQ(zel->standard_output(), "0/1 Pick echo x3  \n");
    EXPECT_EQ(zel->status(), 1);
}

TEST_P(PointingOnTerminal, TheChangedFileNoteIsOnTheLastRowUntilTheNextKey) {
    const std::string note = utf8(u8"ファイルが変わっていたので読み直しました。");
    auto zel = start();
    write_file(zel->path("menu.tmp"), "#Title\nNew cmd-new\n" + kPointingMenu.substr(7));
    std::rename(zel->path("menu.tmp").c_str(), zel->path("menu.dat").c_str());
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_for(note));
    EXPECT_EQ(zel->row(GetParam()), note);
    zel->send_keys({"Down"});
    ASSERT_TRUE(zel->wait_quiet());
    EXPECT_EQ(zel->screen_text().find(note), std::string::npos);
    EXPECT_EQ(zel->row(3), " 2:Alpha             2:two");
    EXPECT_EQ(status_after_enter(*zel), 2);
}

TEST_P(PointingOnTerminal, AnEmptyMenuSaysSoAndInsAddsItsFirstItem) {
    auto zel = start("#Title\n a comment\n$End\n");
    ASSERT_TRUE(zel->wait_for(utf8(u8"項目がありません。")));
    zel->send_keys({"IC"});
    ASSERT_TRUE(zel->wait_for(utf8(u8"親項目として追加")));
    zel->send_text("First cmd-f");
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_for(" 1:First"));
    EXPECT_EQ(zel->screen_text().find(utf8(u8"項目がありません")), std::string::npos);
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_exit());
    EXPECT_EQ(zel->standard_output(), "0/1 First cmd-f  \n");
    EXPECT_EQ(zel->status(), 1);
}

// F4 without option e: $EDITOR, run as a shell runs it, then the menu is loaded again.
TEST_P(PointingOnTerminal, F4OpensTheUsersEditorAndSaysWhenItCannotStart) {
    auto zel = start(kPointingMenu, {"VISUAL=", "EDITOR=sh ./editor.sh"});
    zel->send_keys({"F4"});
    ASSERT_TRUE(zel->wait_for(" 4:Added"));
    EXPECT_EQ(read_file(zel->path("menu.dat")), kPointingMenu + "Added cmd-added\n");
    zel->send_keys({"C-c"});
    ASSERT_TRUE(zel->wait_exit());

    zel = start(kPointingMenu, {"VISUAL=no-such-editor-of-zel"});
    zel->send_keys({"F4"});
    ASSERT_TRUE(zel->wait_for(utf8(u8"エディタを起動できませんでした。")));
    EXPECT_EQ(zel->row(2), "no-such-editor-of-zel");
    zel->send_keys({"x"});
    ASSERT_TRUE(zel->wait_for(" 3:Gamma"));
    EXPECT_EQ(status_after_enter(*zel), 1);
}

// In the search a click chooses the filtered item it is on and nothing elsewhere: "/child"
// leaves Alpha on row 2 and Gamma on row 3, Alpha's children one and two beside them, the bar on
// child one, the first match; the search line is the last row.
TEST_P(PointingOnTerminal, AClickInTheSearchChoosesTheShownItemItIsOn) {
    const std::vector<ClickScript> scripts = {
        {"the second shown parent", {}, 2, 3, 3},
        {"a shown child", {}, 22, 3, 32},
        {"blank cells: nothing, the bar stays", {}, 50, 12, 31, {"Enter"}},
        {"the title: nothing", {}, 3, 1, 31, {"Enter"}},
        {"the search line: nothing", {}, 30, GetParam(), 31, {"Enter"}},
    };
    for (const ClickScript& script : scripts) {
        SCOPED_TRACE(script.name);
        auto zel = start();
        zel->send_text("/child");
        ASSERT_TRUE(zel->wait_for("/child"));  // drawn after the filtered menu
        EXPECT_EQ(zel->row(GetParam()).substr(0, 6), "/child");
        click_at(*zel, 0, script.column, script.row);
        if (!script.after.empty()) {
            ASSERT_TRUE(zel->wait_quiet());
            zel->send_keys(script.after);
        }
        ASSERT_TRUE(zel->wait_exit());
        EXPECT_EQ(zel->status(), script.status);
    }
}

// In the search too the bar is the one line on a background, or in reverse without colours,
// the matched character inside it too: "/o" puts it on Alpha's child one, its "o" marked.
TEST_P(PointingOnTerminal, TheSearchsBarIsTheOnlyLineOnABackground) {
    for (const char* colours : {"NO_COLOR=", "NO_COLOR=1"}) {
        SCOPED_TRACE(colours);
        auto zel = start(kPointingMenu, {colours});
        zel->send_text("/o");
        ASSERT_TRUE(zel->wait_for("/o"));
        ASSERT_TRUE(zel->wait_quiet());
        EXPECT_EQ(on_background(zel->screen_with_colours()), " 1:one\n");
        zel->send_keys({"C-c"});
        ASSERT_TRUE(zel->wait_exit());
    }
}

struct PointScript {
    const char* name;
    std::vector<std::pair<int, int>> path;  // where the pointer goes
    int status;                             // after Enter
};

// The bar follows the pointer onto the items of either column and stays where it is over
// anything else (titles, blank cells, below the menu); keys go on from where it pointed.
TEST_P(PointingOnTerminal, TheBarFollowsThePointerOverItems) {
    const std::vector<PointScript> scripts = {
        {"a parent", {{3, 3}}, 2},
        {"a child of the bar's parent", {{22, 3}}, 32},
        {"blank cells, the title and below the menu",
         {{3, 3}, {60, 10}, {3, 1}, {3, GetParam()}},
         2},
        {"from a child back to a parent", {{22, 2}, {3, 4}}, 3},
    };
    for (const PointScript& script : scripts) {
        SCOPED_TRACE(script.name);
        auto zel = start();
        for (const auto& [column, row] : script.path) zel->send_mouse_report(sgr(35, column, row));
        EXPECT_EQ(status_after_enter(*zel), script.status);
    }
}

// The bar is the one line on a background, whatever its colour option, also one equal to the
// screen's black: in the menu, the substitution dialog and the field editor.
TEST_P(PointingOnTerminal, TheBarIsTheOnlyLineOnABackground) {
    for (const char* colour : {"ch7", "ch0", "ch14"}) {
        SCOPED_TRACE(colour);
        const std::string menu = "Pick echo \\X\nAlpha cmd-a\n\\X x1 x2 x3\n$End\n";
        TmuxOptions options;
        options.rows = GetParam();
        auto zel = start_on_menu(menu, options, {colour});
        ASSERT_TRUE(zel->wait_for(" 2:Alpha"));
        zel->send_keys({"Down"});
        ASSERT_TRUE(zel->wait_quiet());
        EXPECT_EQ(on_background(zel->screen_with_colours()), " 2:Alpha\n");
        zel->send_keys({"F2"});  // the field editor: the current field lit
        ASSERT_TRUE(zel->wait_for("cmd-a"));
        ASSERT_TRUE(zel->wait_quiet());
        EXPECT_EQ(on_background(zel->screen_with_colours()), "Alpha\n");
        zel->send_keys({"C-c"});
        ASSERT_TRUE(zel->wait_exit());
        zel = start_on_menu(menu, options, {colour});
        ASSERT_TRUE(zel->wait_for(" 2:Alpha"));
        zel->send_keys({"Enter"});
        ASSERT_TRUE(zel->wait_for(" : x3"));
        ASSERT_TRUE(zel->wait_quiet());
        EXPECT_EQ(on_background(zel->screen_with_colours()), " : x1\n");
        zel->send_keys({"C-c"});
        ASSERT_TRUE(zel->wait_exit());
    }
}

// Twenty items: on 15 rows the column scrolls, the bar's item always drawn and a mark where
// items are hidden; on 24 rows and more every item is where it always was.
TEST_P(PointingOnTerminal, TheBarsItemIsDrawnAtEveryEndOfATallMenu) {
    std::string menu;
    for (int k = 1; k <= 20; ++k)
        menu += "item" + std::to_string(k) + " echo " + std::to_string(k) + "\n";
    const bool scrolls = GetParam() < 20;
    struct Step {
        std::string key;
        int bar;
    };
    const Step steps[] = {
        {"Up", 20},   {"Home", 1}, {"End", 20}, {"Down", 1}, {"PageDown", scrolls ? 15 : 20},
        {"PageUp", 1}};
    TmuxOptions options;
    options.rows = GetParam();
    auto zel = start_on_menu(menu, std::move(options));
    ASSERT_TRUE(zel->wait_for(" 1:item1"));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        zel->send_keys({step.key});
        ASSERT_TRUE(zel->wait_quiet());
        const std::string bar = (step.bar < 10 ? " " : "") + std::to_string(step.bar) + ":item" +
                                std::to_string(step.bar);
        EXPECT_EQ(on_background(zel->screen_with_colours()), bar + "\n");
        if (!scrolls) {
            EXPECT_EQ(zel->row(step.bar), bar);
        }
        if (scrolls && step.bar == 20) {
            EXPECT_EQ(zel->row(1), utf8(u8"▲"));
        }
        if (scrolls && step.bar == 1) {
            EXPECT_EQ(zel->row(GetParam()), utf8(u8"▼"));
        }
    }
    zel->send_keys({"Up"});
    EXPECT_EQ(status_after_enter(*zel), 20);
    EXPECT_EQ(zel->standard_output(), "0/20 item20 echo 20  \n");
}

// A file of 25 parents: the first screen says that five are not shown and how option l shows
// them; the first key takes the note away and the menu under it comes back.
TEST_P(PointingOnTerminal, TheFirstScreenSaysWhatTheLimitLeftOut) {
    std::string menu;
    for (int k = 1; k <= 25; ++k)
        menu += "p" + std::to_string(k) + " echo " + std::to_string(k) + "\n";
    TmuxOptions options;
    options.rows = GetParam();
    auto zel = start_on_menu(menu, std::move(options));
    const std::string note =
        utf8(u8"表示しきれない項目が 5 個あります。オプション l で上限を 29 にできます。");
    ASSERT_TRUE(zel->wait_for(note));
    EXPECT_EQ(zel->row(GetParam()), note);
    zel->send_keys({"End"});
    ASSERT_TRUE(zel->wait_quiet());
    EXPECT_EQ(zel->screen_text().find(note), std::string::npos);
    EXPECT_EQ(on_background(zel->screen_with_colours()), "20:p20\n");
    EXPECT_EQ(status_after_enter(*zel), 20);
}

INSTANTIATE_TEST_SUITE_P(Rows, PointingOnTerminal, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Rows" + std::to_string(info.param);
                         });

}  // namespace
