// A menu file whose name cannot be renamed over (a bind mount, a name on another file system) is
// still edited: it is written over in place, as a file with several links is.
#include <errno.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "charset/sjis_literal.h"
#include "edit/rewrite.h"
#include "support/scratch_menu.h"

namespace {

// What every rename and exchange of the program fails with, 0: none is refused.
int refused_rename = 0;

int rename_unless_refused(int from_dir, const char* from, int to_dir, const char* to,
                          unsigned flags) {
    if (refused_rename != 0) {
        errno = refused_rename;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_renameat2, from_dir, from, to_dir, to, flags));
}

}  // namespace

// The file system as the program meets it, with renames refused on demand.
extern "C" int renameat2(int from_dir, const char* from, int to_dir, const char* to,
                         unsigned flags) noexcept {
    return rename_unless_refused(from_dir, from, to_dir, to, flags);
}
extern "C" int renameat(int from_dir, const char* from, int to_dir, const char* to) noexcept {
    return rename_unless_refused(from_dir, from, to_dir, to, 0);
}

namespace {

const RewriteMessages kEdit{" TEMP FILE が開けません。編集に失敗しました。\n"_sj,
                            " EDIT コマンドを使ってください。_(._.)_\n"_sj};

class RefusedRename : public ScratchMenuTest {
  protected:
    void TearDown() override { refused_rename = 0; }

    // Edits parent 2's line to "second changed"; true when the file was rewritten.
    bool edit_second() {
        menu.cursor.lev = 0;
        menu.cursor.i = 2;
        return rewrite_data(menu, Rewrite::edit, "second changed\n", kEdit) == RewriteResult::done;
    }

    const std::string before = "#t\r\nfirst a\r\nsecond b\r\nthird c\r\n";
    const std::string after = "#t\r\nfirst a\r\nsecond changed\r\nthird c\r\n";
};

TEST_F(RefusedRename, IsWrittenOverInPlaceAndKeepsItsIdentity) {
    for (int error : {EBUSY, EXDEV}) {
        SCOPED_TRACE(std::strerror(error));
        load(before);
        struct stat was {};
        ::stat(data.c_str(), &was);
        refused_rename = error;
        EXPECT_TRUE(edit_second());
        refused_rename = 0;
        EXPECT_EQ(file(), after);
        struct stat now {};
        ::stat(data.c_str(), &now);
        EXPECT_EQ(now.st_ino, was.st_ino);
        EXPECT_EQ(names(), std::vector<std::string>{"main.dat"});
        EXPECT_STREQ(menu.content.item[0][2], "second");
    }
}

// The real thing: a file bind-mounted over the menu's name, where rename says EBUSY.
TEST_F(RefusedRename, ABindMountedMenuFileIsEdited) {
    load(before);
    const std::string source = dir.path("elsewhere.dat");
    write_file(source, before);
    if (::mount(source.c_str(), data.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "a bind mount needs root";
    use(data);
    const bool edited = edit_second();
    const std::string mounted = file();
    ::umount2(data.c_str(), MNT_DETACH);
    EXPECT_TRUE(edited);
    EXPECT_EQ(mounted, after);
    EXPECT_EQ(read_file(source), after);
}

}  // namespace
