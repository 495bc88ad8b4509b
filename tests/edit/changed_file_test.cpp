// A data file changed behind the menu's back, in every way a file changes, before every command
// that reads or rewrites it by position: the command is not carried out, the menu is loaded
// again from the file as it is now, and the screen says so.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "charset/sjis_literal.h"
#include "console/dos_keys.h"
#include "edit/edit_commands.h"
#include "edit/rewrite.h"
#include "edit_fixture.h"
#include "run/main_loop.h"
#include "support/test_support.h"

namespace {

const std::string kMenu = "#title\r\nA cmd a\r\n/a1 run a1\r\nB cmd b\r\nC cmd c\r\n";
const RewriteMessages kMessages{"first\n", "second\n"};

// Changes made while the menu is shown. The content change keeps the size; "times kept" also
// puts the modification time back, so that only the content itself tells.
struct FileChange {
    const char* name;
    std::function<void(const std::string& path)> make;
};

// Named in test output by what it is.
void PrintTo(const FileChange& c, std::ostream* os) {
    *os << c.name;
}

void put_times_back(const std::string& path, const struct stat& before) {
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

const FileChange kChanges[] = {
    {"in_place",
     [](const std::string& path) {
         write_file(path, "#title\r\nA cmd Y\r\n/a1 run Z1\r\nB cmd X\r\nC cmd c\r\n");
     }},
    {"in_place_times_kept",
     [](const std::string& path) {
         struct stat before;
         ::stat(path.c_str(), &before);
         write_file(path, "#title\r\nA cmd Y\r\n/a1 run Z1\r\nB cmd X\r\nC cmd c\r\n");
         put_times_back(path, before);
     }},
    {"replaced_by_a_rename",
     [](const std::string& path) {
         write_file(path + ".new", "N new top\r\n" + kMenu);
         std::rename((path + ".new").c_str(), path.c_str());
     }},
    {"truncated", [](const std::string& path) { ::truncate(path.c_str(), 17); }},
    {"removed", [](const std::string& path) { std::remove(path.c_str()); }},
};

// Every command that reads the file by position or rewrites it, on entry B (or child a1).
struct Command {
    const char* name;
    std::function<void(Menu&, HeadlessConsole&)> run;
};

// Named in test output by what it is.
void PrintTo(const Command& c, std::ostream* os) {
    *os << c.name;
}

// The chosen entry's line goes through the whole main loop: the menu comes back, waiting for a
// key, and no line is written.
void choose(Menu& menu, HeadlessConsole& console, const char* keys) {
    console.keys(keys);
    EXPECT_THROW(main_loop(menu), ScriptRanDry);
}

const Command kCommands[] = {
    {"output_line", [](Menu& menu, HeadlessConsole& c) { choose(menu, c, "02"); }},
    {"output_line_with_the_parent_line_of_w",
     [](Menu& menu, HeadlessConsole& c) {
         menu.options.parent_line_first = 1;
         c.keys("01").scan(kScanRight);
         choose(menu, c, "01");
     }},
    {"add",
     [](Menu& menu, HeadlessConsole&) { rewrite_data(menu, Rewrite::add, "N new\n", kMessages); }},
    {"edit", [](Menu& menu,
                HeadlessConsole&) { rewrite_data(menu, Rewrite::edit, "E edited\n", kMessages); }},
    {"delete",
     [](Menu& menu, HeadlessConsole&) { rewrite_data(menu, Rewrite::remove, nullptr, kMessages); }},
    {"copy_after",
     [](Menu& menu, HeadlessConsole&) {
         rewrite_data(menu, Rewrite::copy_after, nullptr, kMessages);
     }},
    {"copy_to_end",
     [](Menu& menu, HeadlessConsole&) {
         menu.cursor.lev = 1;
         menu.cursor.i = 1;
         rewrite_data(menu, Rewrite::copy_to_end, nullptr, kMessages);
     }},
    {"field_editor_reading_the_line", [](Menu& menu, HeadlessConsole&) { item_editor(menu); }},
};

class ChangedFile : public EditTest,
                    public ::testing::WithParamInterface<std::tuple<FileChange, Command>> {};

TEST_P(ChangedFile, CommandIsNotCarriedOutAndTheMenuIsLoadedAgain) {
    const auto& [change, command] = GetParam();
    load(kMenu);
    std::strcpy(menu.options.chain_dir, (dir.dir() + "/").c_str());
    menu.options.mouse_step_x = menu.options.mouse_step_y = 20;
    at(0, 2);
    change.make(data);
    const bool removed = !std::filesystem::exists(data);
    const std::string changed = removed ? "" : file();

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    command.run(menu, console);
    std::fflush(stdout);
    std::fflush(stderr);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(std::filesystem::exists(data), !removed);
    EXPECT_TRUE(file() == changed) << "the file was changed: " << file();
    EXPECT_EQ(names(), removed ? std::vector<std::string>{} : std::vector<std::string>{"main.dat"});
    // Nothing reaches standard output; only the loader's message for a file that is gone
    // reaches standard error, on one line.
    EXPECT_EQ(out, "");
    EXPECT_EQ(errors,
              removed ? "zel: " + data + ": そのようなファイルやディレクトリはありません\n" : "");
    EXPECT_EQ(console.row_text(25), "ファイルが変わっていたので読み直しました。"_sj);
    // The model is the file's as it is now.
    Menu reloaded = menu;
    use(data);
    EXPECT_EQ(reloaded.content.entry_count[0], menu.content.entry_count[0]);
    EXPECT_EQ(
        std::memcmp(reloaded.content.line_pos, menu.content.line_pos, sizeof menu.content.line_pos),
        0);
}

INSTANTIATE_TEST_SUITE_P(Table, ChangedFile,
                         ::testing::Combine(::testing::ValuesIn(kChanges),
                                            ::testing::ValuesIn(kCommands)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "__" +
                                    std::get<1>(info.param).name;
                         });

// The note stays on the menu until the next key, and the user then acts on what is shown: the
// same command goes through on the file as it is now.
TEST_F(EditTest, AfterTheReloadTheCommandActsOnTheLineShown) {
    load(kMenu);
    at(0, 2);
    write_file(data + ".new", "N new top\r\n" + kMenu);
    std::rename((data + ".new").c_str(), data.c_str());
    EXPECT_EQ(rewrite_data(menu, Rewrite::remove, nullptr, kMessages), RewriteResult::changed);
    EXPECT_TRUE(menu.content.reloaded_note);
    EXPECT_STREQ(menu.content.item[0][2], "A");  // what the cursor's row shows now
    EXPECT_EQ(rewrite_data(menu, Rewrite::remove, nullptr, kMessages), RewriteResult::done);
    EXPECT_EQ(file(), "N new top\r\n#title\r\n/a1 run a1\r\nB cmd b\r\nC cmd c\r\n");
}

}  // namespace

namespace {

// Typing is never lost: a file changed while the add prompt or the field editor was open stops
// the store, and the prompt or the editor comes back on the menu as loaded again, with the text
// typed and the note, to store (or drop) there.
const std::string kSavedOnTop = "N new top\r\n" + kMenu;  // every entry one further down

void save_from_outside(const std::string& path, const std::string& bytes) {
    write_file(path + ".new", bytes);
    std::rename((path + ".new").c_str(), path.c_str());
}

TEST_F(EditTest, TheAddPromptComesBackWithTheTextTyped) {
    load(kMenu);
    at(0, 2);  // B
    std::string prompt, note;
    console.keys("Z z")
        .then([&] { save_from_outside(data, kSavedOnTop); })
        .keys("z\r")
        .then([&] {
            prompt = console.row_text(4);
            note = console.row_text(25);
        })
        .keys("!\r");
    add_item(menu);
    EXPECT_EQ(prompt, "入力:Z zz"_sj);
    EXPECT_EQ(note, "ファイルが変わっていたので読み直しました。"_sj);
    // In front of the entry the cursor names in the menu as it is now.
    EXPECT_EQ(file(),
              "N new top\r\n#title\r\nZ zz!\r\nA cmd a\r\n/a1 run a1\r\nB cmd b\r\nC cmd c\r\n");
    EXPECT_TRUE(console.script_done());
}

TEST_F(EditTest, TheAddPromptThatComesBackCanBeDropped) {
    load(kMenu);
    at(1, 1);
    console.keys("n").then([&] { save_from_outside(data, kSavedOnTop); }).keys("\r\x1b");
    add_item(menu);
    EXPECT_EQ(file(), kSavedOnTop);
    EXPECT_TRUE(console.script_done());
}

struct TypedEdit {
    const char* name;
    std::string saved;  // what another program saves while the line is edited
    std::string after;
    int i_after;
};

const TypedEdit kTypedEdits[] = {
    // The line edited is still there, one further down: the editor comes back on it.
    {"line_moved", kSavedOnTop,
     "N new top\r\n#title\r\nA cmd a\r\n/a1 run a1\r\nB cmdX b\r\nC cmd c\r\n", 3},
    // The line itself changed: the editor comes back on the entry under the cursor, to store
    // over what is there now or to drop.
    {"line_changed", "#title\r\nA cmd a\r\n/a1 run a1\r\nB cmd Q\r\nC cmd c\r\n",
     "#title\r\nA cmd a\r\n/a1 run a1\r\nB cmdX b\r\nC cmd c\r\n", 2},
};

TEST_F(EditTest, TheFieldEditorComesBackWithTheTextTyped) {
    const std::string down{'\0', 0x50}, end{'\0', 0x4F};
    for (const TypedEdit& c : kTypedEdits) {
        SCOPED_TRACE(c.name);
        SetUp();
        load(kMenu);
        at(0, 2);  // B
        std::string field, note;
        console.keys(down + end + "X")
            .then([&] { save_from_outside(data, c.saved); })
            .keys("\r\r")
            .then([&] {
                field = console.row_text(6);
                note = console.row_text(25);
            })
            .keys("\r\r");
        item_editor(menu);
        EXPECT_EQ(field, "         ﾌｨｰﾙﾄﾞ 2:cmdX"_sj);
        EXPECT_EQ(note, "ファイルが変わっていたので読み直しました。"_sj);
        EXPECT_EQ(file(), c.after);
        EXPECT_EQ(menu.cursor.i, c.i_after);
        EXPECT_TRUE(console.script_done());
    }
}

}  // namespace
