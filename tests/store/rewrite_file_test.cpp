/*
 * Runs rewrite_data on scratch data files and checks the bytes, the directory entries and the menu
 * tables it leaves. load or use fills menu from a file, at sets the cursor, rewrite_data makes the
 * change, and file and names then show what is on the disk. RewriteRules runs the table kCases
 * this way in the forms of kFileForms. The tests after it handle names, links, modes and owners,
 * and RewriteFailure follows a failing rewrite through a scripted console, where waiting for a key
 * that was not queued throws ScriptRanDry.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>

#include "charset/sjis_literal.h"
#include "console/conio.h"
#include "console/dos_sys.h"
#include "console/translation.h"
#include "edit/edit_fixture.h"
#include "edit/rewrite.h"
#include "store/replace_file.h"
#include "support/two_encodings.h"

namespace {

// Passed with whichever change a test makes, since the text matters only on failure. Each string
// ends in a line end, so the two fill screen rows 1 and 2, where expect_failure_screen looks for
// them.
const RewriteMessages kDelete{"TEMP FILE が開けません。削除に失敗しました。\n"_sj,
                              "EDIT コマンドを使ってください。_(._.)_\n"_sj};

struct RewriteCase {
    const char* name;
    std::string before;
    // lev 0 addresses the parents, lev n the children of the n-th parent, and i counts from 1
    // within that list: in A, /a1, /a2, B the pair 1, 2 is /a2. Title and $end lines are not
    // counted. For an add, i may be one past the last entry, which appends.
    int lev;
    int i;
    Rewrite change;
    // Ends in a bare \n, which the rewrite turns into the file's own line end; null for removals
    // and copies, which need no new text.
    const char* line;
    std::string after;
};

// Named in test output by what it is.
void PrintTo(const RewriteCase& c, std::ostream* os) {
    *os << c.name;
}

// 5002 bytes: four pieces of 1023 and a fifth of 910, which alone carries the line end. An edit of
// the first piece must therefore go in without a line end, or the rest would become a line of its
// own.
const std::string kLong = "L " + std::string(5000, 'y');

// A new line takes the first line end found in the file, so A\r\nB\nC\n gets N\r\n although its
// last two lines end in \n. A parent copied after itself lands behind its children, and the last
// parent behind $end too. Lengths 18 and 23 are given because a plain literal would stop at its
// first NUL. Literals are split after \x1A because a hex digit behind it, as in "b echo", would be
// read into the escape.
const RewriteCase kCases[] = {
    {"add_in_front_of_first_line", "A a\r\nB b\r\n", 0, 1, Rewrite::add, "N n\n",
     "N n\r\nA a\r\nB b\r\n"},
    {"add_in_front_of_a_parent_with_children", "A\r\n/a1\r\nB\r\n/b1\r\n", 0, 2, Rewrite::add,
     "N\n", "A\r\n/a1\r\nN\r\nB\r\n/b1\r\n"},
    {"add_child_in_front_of_child", "A\r\n/a1\r\n/a2\r\nB\r\n", 1, 2, Rewrite::add, "/n\n",
     "A\r\n/a1\r\n/n\r\n/a2\r\nB\r\n"},
    {"add_past_the_parents_appends", "A\r\n/a1\r\n$end\r\n", 0, 2, Rewrite::add, "/n\n",
     "A\r\n/a1\r\n$end\r\n/n\r\n"},
    {"add_after_last_line_without_line_end", "A\r\nB", 0, 3, Rewrite::add, "/n\n",
     "A\r\nB\r\n/n\r\n"},
    {"add_to_a_menu_without_parents", "#title\n", 0, 1, Rewrite::add, "N\n", "#title\nN\n"},
    {"edit_first_line", "A a\nB b\n", 0, 1, Rewrite::edit, "X x\n", "X x\nB b\n"},
    {"edit_unchanged_keeps_the_file_as_it_was", "A a\n/c\nB b\n", 1, 1, Rewrite::edit, "/c\n",
     "A a\n/c\nB b\n"},
    {"edit_last_line_without_line_end", "A\r\nB", 0, 2, Rewrite::edit, "C\n", "A\r\nC\r\n"},
    {"remove_first_line", "A\r\nB\r\n", 0, 1, Rewrite::remove, nullptr, "B\r\n"},
    {"remove_parent_keeps_its_children", "A\r\n/a\r\nB\r\n/b\r\n", 0, 2, Rewrite::remove, nullptr,
     "A\r\n/a\r\n/b\r\n"},
    {"remove_last_line_without_line_end", "A\r\n/a\r\n/b", 1, 2, Rewrite::remove, nullptr,
     "A\r\n/a\r\n"},
    {"remove_child_shown_through_copy_line", "P\r\n/a\r\nQ\r\n//\r\n", 2, 1, Rewrite::remove,
     nullptr, "P\r\nQ\r\n//\r\n"},
    {"the_text_ends_at_1a_and_what_follows_stays",
     "A\r\nB\r\n\x1A"
     "junk\r\n",
     0, 1, Rewrite::remove, nullptr,
     "B\r\n\x1A"
     "junk\r\n"},
    {"copy_in_front_of_1a",
     "a echo a\n\x1A"
     "b echo b\nc echo c\n",
     0, 1, Rewrite::copy_after, nullptr,
     "a echo a\na echo a\n\x1A"
     "b echo b\nc echo c\n"},
    {"add_at_the_end_goes_in_front_of_1a",
     "A\r\nB\x1A"
     "tail",
     0, 3, Rewrite::add, "N\n",
     "A\r\nB\r\nN\r\n\x1A"
     "tail"},
    {"cr_inside_a_line_stays", "cr\rinside echo cr\r\nB b\r\n", 0, 2, Rewrite::copy_after, nullptr,
     "cr\rinside echo cr\r\nB b\r\nB b\r\n"},
    {"nul_bytes_stay", std::string("A a\r\n/a\0b x\r\nB \0\r\n", 18), 0, 1, Rewrite::copy_to_end,
     nullptr, std::string("A a\r\n/a\0b x\r\nB \0\r\nA a\r\n", 23)},
    {"line_end_style_from_the_first_line_end_crlf", "A\r\nB\nC\n", 0, 4, Rewrite::add, "N\n",
     "A\r\nB\nC\nN\r\n"},
    {"line_end_style_from_the_first_line_end_lf", "A\nB\r\n", 0, 1, Rewrite::edit, "E\n",
     "E\nB\r\n"},
    {"no_line_end_at_all_gives_lf", "A", 0, 2, Rewrite::add, "N\n", "A\nN\n"},
    {"lf_copy_of_the_last_line_without_line_end", "P\n/a x", 1, 1, Rewrite::copy_after, nullptr,
     "P\n/a x\n/a x"},
    {"copy_child_after_itself", "P\r\n/a\r\n/b\r\n/c\r\nQ\r\n", 1, 1, Rewrite::copy_after, nullptr,
     "P\r\n/a\r\n/a\r\n/b\r\n/c\r\nQ\r\n"},
    {"copy_child_to_end_of_list", "P\r\n/a\r\n/b\r\n/c\r\nQ\r\n", 1, 1, Rewrite::copy_to_end,
     nullptr, "P\r\n/a\r\n/b\r\n/c\r\n/a\r\nQ\r\n"},
    {"copy_last_child_to_end", "P\r\n/a\r\n/b\r\nQ\r\n", 1, 2, Rewrite::copy_to_end, nullptr,
     "P\r\n/a\r\n/b\r\n/b\r\nQ\r\n"},
    {"copy_last_line_without_line_end", "P\r\n/a x", 1, 1, Rewrite::copy_after, nullptr,
     "P\r\n/a x\r\n/a x"},
    {"copy_parent_lands_behind_its_children", "P p\r\n/a\r\nQ q\r\n/b\r\n", 0, 1,
     Rewrite::copy_after, nullptr, "P p\r\n/a\r\nP p\r\nQ q\r\n/b\r\n"},
    {"copy_last_parent_after_lands_at_end", "P\r\nQ q\r\n/b\r\n$end\r\n", 0, 2, Rewrite::copy_after,
     nullptr, "P\r\nQ q\r\n/b\r\n$end\r\nQ q\r\n"},
    {"copy_parent_to_end_of_file", "P p\r\n/a\r\nQ\r\n/b\r\n", 0, 1, Rewrite::copy_to_end, nullptr,
     "P p\r\n/a\r\nQ\r\n/b\r\nP p\r\n"},
    {"long_line_kept_whole_by_remove_before_it", "S s\r\n" + kLong + "\r\nT t\r\n", 0, 1,
     Rewrite::remove, nullptr, kLong + "\r\nT t\r\n"},
    // Its first piece of 1023 bytes is an item of its own, and so is each further piece.
    {"first_piece_of_a_long_line_removed_alone", "S s\r\n" + kLong + "\r\nT t\r\n", 0, 2,
     Rewrite::remove, nullptr, "S s\r\n" + kLong.substr(1023) + "\r\nT t\r\n"},
    {"first_piece_of_a_long_line_copied_alone", "S s\r\n" + kLong + "\r\nT t\r\n", 0, 2,
     Rewrite::copy_after, nullptr, "S s\r\n" + kLong.substr(0, 1023) + kLong + "\r\nT t\r\n"},
    {"first_piece_of_a_long_line_edited_alone", "S s\r\n" + kLong + "\n", 0, 2, Rewrite::edit,
     "E\n", "S s\r\nE" + kLong.substr(1023) + "\n"},
    {"add_in_front_of_long_line", kLong + "\r\n", 0, 1, Rewrite::add, "N\n",
     "N\r\n" + kLong + "\r\n"},
    {"japanese_add_in_front_of_first_line", "表 一\r\n"_sj, 0, 1, Rewrite::add, "新 ｶﾅ\n"_sj,
     "新 ｶﾅ\r\n表 一\r\n"_sj},
    {"japanese_edit_child", "表\r\n/子 一\r\n/ソ\r\n"_sj, 1, 2, Rewrite::edit, "/ソ 二\n"_sj,
     "表\r\n/子 一\r\n/ソ 二\r\n"_sj},
    {"japanese_remove_first_line", "表 一\r\n/子\r\n"_sj, 0, 1, Rewrite::remove, nullptr,
     "/子\r\n"_sj},
    {"japanese_copy_parent_to_end", "表 一\r\n/子\r\n親\r\n"_sj, 0, 1, Rewrite::copy_to_end,
     nullptr, "表 一\r\n/子\r\n親\r\n表 一\r\n"_sj},
};

// Long fixtures would flood the log: show where the bytes part.
void expect_bytes(const std::string& got, const std::string& want) {
    if (got.size() + want.size() < 400) {
        EXPECT_EQ(got, want);
        return;
    }
    // With both ends given, mismatch stops at the shorter string: if one is a prefix of the other,
    // the reported byte is the shorter length. EXPECT_TRUE keeps the strings themselves out of the
    // message.
    auto [g, w] = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
    EXPECT_TRUE(got == want) << "sizes " << got.size() << " and " << want.size()
                             << ", first difference at byte " << (g - got.begin());
}

class RewriteRules : public EditTest, public ::testing::WithParamInterface<RewriteCase> {};

// The same change in either encoding: the new line (typed or edited, so Shift-JIS) is written
// in the file's encoding, the other lines as they were, a BOM stays in front.
TEST_P(RewriteRules, WritesTheChangeAndReloads) {
    const RewriteCase& c = GetParam();
    for (FileForm form : kFileForms) {
        SCOPED_TRACE(form_name(form));
        // The framework runs SetUp once per test, not once per form. The first form thus gets it
        // twice, so it must stay repeatable on one fixture object.
        SetUp();
        load(in_form(c.before, form));
        at(c.lev, c.i);
        EXPECT_EQ(rewrite_data(menu, c.change, c.line, kDelete), RewriteResult::done);
        expect_bytes(file(), in_form(c.after, form));
        EXPECT_EQ(names(), std::vector<std::string>{"main.dat"});
        // The model describes the new file: a fresh load gives the same tables.
        Menu reloaded = menu;
        // Overwrites menu from the disk, which is why the rewritten model was copied first. memcmp
        // covers the full size of each table, so a stale value in an unused slot fails too.
        use(data);
        EXPECT_EQ(std::memcmp(reloaded.content.line_pos, menu.content.line_pos,
                              sizeof menu.content.line_pos),
                  0);
        EXPECT_EQ(std::memcmp(reloaded.content.entry_count, menu.content.entry_count,
                              sizeof menu.content.entry_count),
                  0);
        // The cursor stays as given even where its entry is gone: removing /b at 1, 2 from A, /a,
        // /b leaves one child and the cursor still at 2.
        EXPECT_EQ(menu.cursor.lev, c.lev);
        EXPECT_EQ(menu.cursor.i, c.i);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RewriteRules, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A Latin-1 letter in a UTF-8 menu: the file stays UTF-8, the byte shows as "?", reads back and
// is copied as it is, and a new line is written in UTF-8.
TEST_F(EditTest, AMostlyUtf8FileStaysUtf8WithItsStrayBytes) {
    const std::string head = to_utf8("#メニュー\n<ファイル> ls\n"_sj);
    const std::string stray = "caf\xE9 echo caf\xE9\n";
    load(head + stray + to_utf8("/子 x\n"_sj));
    EXPECT_EQ(menu.content.encoding, TextEncoding::utf8);
    // The model holds Shift-JIS although the file is UTF-8, hence the _sj literals. Index 0 is the
    // parent list, index 2 the children of the second parent, here the stray line.
    EXPECT_STREQ(menu.content.item[0][1], "<ファイル>"_sj);
    EXPECT_STREQ(menu.content.item[0][2], "caf?");
    EXPECT_STREQ(menu.content.item[2][1], "子"_sj);
    TextFile in;
    char line[kFileLoaderLineSize];
    // Goes back to the file for the raw line: the model holds "?" for the stray byte, so a copy
    // made from it would lose E9.
    ASSERT_TRUE(open_loaded_data(menu.content, menu.content.data_file, in));
    ASSERT_TRUE(read_loaded_line(menu.content, in, 0, 2, line));
    EXPECT_EQ(std::string(line), stray);
    in.close();
    at(0, 2);
    EXPECT_EQ(rewrite_data(menu, Rewrite::add, "新 y\n"_sj, kDelete), RewriteResult::done);
    EXPECT_EQ(file(), head + to_utf8("新 y\n"_sj) + stray + to_utf8("/子 x\n"_sj));
    EXPECT_EQ(menu.content.encoding, TextEncoding::utf8);
}

TEST_F(EditTest, ChangesNeedingAnEntryDoNothingWithoutOne) {
    const std::string before = "#title\r\n$end\r\n";
    // add is left out because it needs no entry: without parents it appends, as
    // add_to_a_menu_without_parents shows. The others point at parent 1, which this file does not
    // have.
    for (Rewrite change :
         {Rewrite::edit, Rewrite::remove, Rewrite::copy_after, Rewrite::copy_to_end}) {
        load(before);
        at(0, 1);
        EXPECT_EQ(rewrite_data(menu, change, "X\n", kDelete), RewriteResult::no_change);
        EXPECT_EQ(file(), before);
        EXPECT_EQ(names(), std::vector<std::string>{"main.dat"});
    }
}

TEST(TemporaryName, CutAtTheFirstDotOfTheFileName) {
    // A leading dot does not count, so .menu.dat gives .menu.$$$. For x.$$$ the cut would give the
    // data file's own name, so the ending is added to the whole name. The second byte of 表 in
    // Shift-JIS is 5C, the backslash, and must come through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"main.dat", "main.$$$"},   {"main", "main.$$$"},       {"a.b.c", "a.$$$"},
        {".menu", ".menu.$$$"},     {".menu.dat", ".menu.$$$"}, {"x.$$$", "x.$$$.$$$"},
        {"表.dat"_sj, "表.$$$"_sj},
    };
    for (const auto& [name, temporary] : cases) EXPECT_EQ(temporary_name(name), temporary) << name;
}

TEST_F(EditTest, TemporaryFileLiesInTheDataFilesOwnDirectory) {
    // Cutting menu.v2/main.dat at its first dot would give menu.$$$ in the scratch directory. A
    // directory takes that name below, so such a cut would make the rewrite fail instead of
    // passing unnoticed.
    std::filesystem::create_directory(dir.path("menu.v2"));
    load("A\r\nB\r\n", "menu.v2/main.dat");
    std::filesystem::create_directory(dir.path("menu.$$$"));  // where the dotted path would cut
    at(0, 1);
    EXPECT_EQ(rewrite_data(menu, Rewrite::remove, nullptr, kDelete), RewriteResult::done);
    EXPECT_EQ(file(), "B\r\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"menu.$$$", "menu.v2"}));
}

TEST_F(EditTest, HiddenDataFileAndStaleTemporaryFile) {
    load("A\r\nB\r\n", ".menu");
    // This leftover keeps the mode write_file gave it and does not stop the rewrite;
    // ACopyLeftBehindIsNamed sets its leftover to 0400 and is refused.
    write_file(dir.path(".menu.$$$"), "left by a crash");
    at(0, 2);
    EXPECT_EQ(rewrite_data(menu, Rewrite::remove, nullptr, kDelete), RewriteResult::done);
    EXPECT_EQ(file(), "A\r\n");
    EXPECT_EQ(names(), std::vector<std::string>{".menu"});
}

TEST_F(EditTest, SymlinkedDataFileIsRewrittenAtItsTarget) {
    std::filesystem::create_directory(dir.path("real"));
    write_file(dir.path("real/main.dat"), "A\r\nB\r\n");
    std::filesystem::create_symlink("real/main.dat", dir.path("link.dat"));
    use(dir.path("link.dat"));
    at(0, 1);
    EXPECT_EQ(rewrite_data(menu, Rewrite::remove, nullptr, kDelete), RewriteResult::done);
    // A rename onto link.dat itself would put a plain file in place of the link and leave
    // real/main.dat with its old content.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path("link.dat")));
    EXPECT_EQ(read_file(dir.path("real/main.dat")), "B\r\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"link.dat", "real"}));
    EXPECT_EQ(menu.content.entry_count[0], 1);
}

TEST_F(EditTest, PermissionBitsAreKept) {
    load("A\r\nB\r\n");
    // The file is loaded once, so each later round starts from the model the previous rewrite
    // left, and the file grows by one copy of A each time.
    for (unsigned mode : {0640u, 0604u, 0755u}) {
        ::chmod(data.c_str(), mode);
        at(0, 1);
        EXPECT_EQ(rewrite_data(menu, Rewrite::copy_after, nullptr, kDelete), RewriteResult::done);
        struct stat info;
        ASSERT_EQ(::stat(data.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
    }
}

TEST_F(EditTest, OwnerIsKeptWhenRootRewritesAnotherUsersFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to own a file for another user";
    load("A\r\nB\r\n");
    // Changing the owner can clear set-ID bits, so it comes before the mode is set.
    ASSERT_EQ(::chown(data.c_str(), 65534, 65534), 0);
    ::chmod(data.c_str(), 02640);
    at(0, 1);
    EXPECT_EQ(rewrite_data(menu, Rewrite::remove, nullptr, kDelete), RewriteResult::done);
    struct stat info;
    ASSERT_EQ(::stat(data.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(info.st_mode & 07777, 02640u);
}

// The failure path: the data file byte for byte as it was, no temporary file, the messages on
// the screen and nothing on standard output. `blocker` makes the rewrite fail.
class RewriteFailure : public EditTest {
  protected:
    const std::string before = "A a\r\n/a1\r\nB b\r\n";

    void expect_failure_screen(const std::function<void()>& blocker, int error,
                               std::vector<std::string> left) {
        expect_failure_screen(blocker, {converted(system_reason(error), "UTF-8", "CP932")},
                              std::move(left));
    }

    // The same with the reason in zel's own words, on the rows from row 3 on.
    void expect_failure_screen(const std::function<void()>& blocker,
                               const std::vector<std::string>& reason,
                               std::vector<std::string> left) {
        // Loading comes before the blocker, which may take away rights on the data file: the
        // failure has to arise in rewrite_data.
        load(before);
        blocker();
        at(1, 1);
        testing::internal::CaptureStdout();
        // No key yet: the failure screen waits, and the script running dry shows it.
        EXPECT_THROW(rewrite_data(menu, Rewrite::remove, nullptr, kDelete), ScriptRanDry);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(console.row_text(1), "TEMP FILE が開けません。削除に失敗しました。"_sj);
        EXPECT_EQ(console.row_text(2), "EDIT コマンドを使ってください。_(._.)_"_sj);
        // The prompt directly follows the reason: one row of reason puts it on row 4, the two rows
        // of kInTheWay on row 5.
        const int after = 3 + static_cast<int>(reason.size());
        for (int row = 3; row < after; ++row)
            EXPECT_EQ(console.row_text(row), reason[static_cast<std::size_t>(row - 3)]);
        EXPECT_EQ(console.row_text(after), "   ****   Hit Any Key *****");
        EXPECT_EQ(file(), before);
        // Callers list just what lies beside the data file. The sort puts main.dat where names has
        // it, for example between main.$$$ and victim.
        left.push_back("main.dat");
        std::sort(left.begin(), left.end());
        EXPECT_EQ(names(), left);
    }
};

// What stands at the temporary name is named, with the way to put a left-behind copy back.
const std::vector<std::string> kInTheWay = {
    "main.$$$ が残っているので書き換えられません。"_sj,
    "中を確かめて、戻す (mv 'main.$$$' 'main.dat') か消してください。"_sj};

TEST_F(RewriteFailure, DirectoryAtTheTemporaryPath) {
    expect_failure_screen([&] { std::filesystem::create_directory(dir.path("main.$$$")); },
                          kInTheWay, {"main.$$$"});
}

// The read-only copy a cut-off rewrite in place left may hold the only whole content: it stays,
// and the refusal names it.
TEST_F(RewriteFailure, ACopyLeftBehindIsNamed) {
    expect_failure_screen(
        [&] {
            write_file(dir.path("main.$$$"), before);
            ::chmod(dir.path("main.$$$").c_str(), 0400);
        },
        kInTheWay, {"main.$$$"});
    EXPECT_EQ(read_file(dir.path("main.$$$")), before);
}

TEST_F(RewriteFailure, SymlinkAtTheTemporaryPathIsNeitherFollowedNorRemoved) {
    expect_failure_screen(
        [&] {
            write_file(dir.path("victim"), "keep");
            std::filesystem::create_symlink("victim", dir.path("main.$$$"));
        },
        kInTheWay, {"main.$$$", "victim"});
    EXPECT_EQ(read_file(dir.path("victim")), "keep");
}

// A data file marked read-only keeps its content, as it would where it could not be deleted;
// replacing it by a rename would go round the mark.
TEST_F(RewriteFailure, ReadOnlyDataFile) {
    // Neither mode has a write bit. Root could open such a file for writing anyway, and the test
    // does not skip for root, so the refusal must come from the mode itself. The mode is put back
    // after each round so that the next load can write the file.
    for (unsigned mode : {0444u, 0500u}) {
        expect_failure_screen([&] { ::chmod(data.c_str(), mode); }, EACCES, {});
        struct stat info;
        ASSERT_EQ(::stat(data.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
        ::chmod(data.c_str(), 0644);
    }
}

TEST_F(RewriteFailure, AnyKeyEndsTheWaitWithoutReload) {
    load(before);
    std::filesystem::create_directory(dir.path("main.$$$"));
    at(1, 1);
    console.key('x');
    EXPECT_EQ(rewrite_data(menu, Rewrite::remove, nullptr, kDelete), RewriteResult::failed);
    EXPECT_TRUE(console.script_done());
    EXPECT_EQ(file(), before);
    EXPECT_EQ(menu.content.entry_count[1], 1);            // the model as it was
    // rfind with start 0 can match only at the beginning, so this asks whether the row starts with
    // the first parent.
    EXPECT_EQ(console.row_text(1).rfind(" 1:A", 0), 0u);  // the menu drawn again
    EXPECT_FALSE(menu.content.reloaded_note);
}

TEST_F(RewriteFailure, WriteErrorOnAFullFileSystem) {
    std::string big;
    // 7490 bytes of children plus 5 for the parent line, far past the 1000 bytes allowed below, so
    // the new file cannot be completed.
    for (int k = 0; k < 400; ++k) big += "/child" + std::to_string(k) + " command\r\n";
    load("A a\r\n" + big);
    at(0, 1);
    int status = in_child([&] {
        // Past the limit the kernel sends SIGXFSZ, which ends the process by default; when it is
        // ignored, the write fails with EFBIG. A lowered hard limit cannot be raised again without
        // privilege, so this happens in a child.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // No key: the failure screen waits, and the script running dry shows it.
        try {
            rewrite_data(menu, Rewrite::add, "N\n", kDelete);
        } catch (const ScriptRanDry&) {
            // Status 0 means the expected reason was on the screen, 2 another text, and 1 that
            // rewrite_data returned without waiting for a key.
            return console.row_text(3) == converted(system_reason(EFBIG), "UTF-8", "CP932") ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(file(), "A a\r\n" + big);
    EXPECT_EQ(names(), std::vector<std::string>{"main.dat"});
}

TEST_F(RewriteFailure, UnreadableDataFile) {
    load(before);
    ::chmod(data.c_str(), 0);
    ::chmod(dir.dir().c_str(), 0777);
    at(0, 1);
    // The directory is writable by anyone, so the failure cannot be blamed on making the temporary
    // file. The group is given up before the user, since setgid would be refused afterwards; 97
    // marks a failed drop. The queued key ends the failure screen, so rewrite_data returns.
    int status = in_child([&] {
        // Root reads any file: drop to an ordinary user first.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 97;
        console.keys("\r");
        return rewrite_data(menu, Rewrite::remove, nullptr, kDelete) == RewriteResult::done ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
    ::chmod(data.c_str(), 0644);
    EXPECT_EQ(file(), before);
    EXPECT_EQ(names(), std::vector<std::string>{"main.dat"});
}

}  // namespace
