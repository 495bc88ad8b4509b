// A rewrite that meets a full disk or a directory it may not write leaves the data file byte for
// byte as it was and no temporary file behind; the user sees the failure screen with the system's
// reason, and standard output stays clean.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "charset/sjis_literal.h"
#include "edit/rewrite.h"
#include "store/small_filesystem.h"
#include "support/child_process.h"
#include "support/scratch_menu.h"

namespace {

const RewriteMessages kAdd{"TEMP FILE が開けません。追加に失敗しました。\n"_sj, kUseEditCommand};

// About 40 KB: a copy of it does not fit beside it on a 64 KB file system.
std::string big_menu() {
    std::string text = "#大きなメニュー\r\n"_sj;
    for (int p = 1; p <= 20; ++p) {
        text += "親"_sj + std::to_string(p) + " parent command\r\n";
        for (int c = 1; c <= 19; ++c)
            text += "/子"_sj + std::to_string(c) + " " + std::string(90, 'a' + c % 26) + "\r\n";
    }
    return text;
}

enum class As { this_user, nobody };  // nobody: root gives up its rights first

class RewriteFault : public ScratchMenuTest {
  protected:
    // Runs an add in a child (as `who`, with `limit` extra set-up) and checks that it failed
    // cleanly: the failure screen, the file unchanged, nothing left, nothing on standard output.
    void expect_clean_failure(
        const std::string& directory, As who, int error,
        const std::function<void()>& limit = [] {}) {
        const std::string before = big_menu();
        load(before, directory);
        menu.cursor.lev = 3;
        menu.cursor.i = 5;
        const std::string output = dir.path("stdout");
        int status = run_in_child([&] {
            int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) return 96;
            if (who == As::nobody && !drop_root()) return 97;
            limit();
            // No key: the failure screen waits, and the script running dry shows it.
            try {
                rewrite_data(menu, Rewrite::add, "/new 追加\n"_sj, kAdd);
            } catch (const ScriptRanDry&) {
                if (console.row_text(4) != "   ****   Hit Any Key *****") return 2;
                // The system's words in zel's language, as this user gets them.
                return console.row_text(3) == converted(system_reason(error), "UTF-8", "CP932") ? 0
                                                                                                : 3;
            }
            return 1;
        });
        EXPECT_EQ(status, 0) << "1: no failure screen waited, 2: another screen waited, 3: "
                                "another reason than "
                             << std::strerror(error);
        EXPECT_TRUE(file() == before) << "the data file changed: " << file().size() << " bytes";
        EXPECT_EQ(names(), std::vector<std::string>{"main.dat"});
        EXPECT_EQ(read_file(output), "");
    }
};

TEST_F(RewriteFault, FullFileSystem) {
    SmallFilesystem small(dir.path("small"), "size=64k");
    if (small.mounted()) {
        expect_clean_failure(small.dir(), As::this_user, ENOSPC);
        return;
    }
    // Without root nothing can be mounted (the directory stays a plain one): a file-size limit
    // fails the writes alike.
    expect_clean_failure(small.dir(), As::this_user, EFBIG, [] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{16 * 1024, 16 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
}

TEST_F(RewriteFault, NoInodeLeftForTheTemporaryFile) {
    // The root directory and the data file take both inodes.
    SmallFilesystem small(dir.path("small"), "nr_inodes=2");
    if (!small.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    expect_clean_failure(small.dir(), As::this_user, ENOSPC);
}

TEST_F(RewriteFault, DirectoryNotWritable) {
    const std::string locked = dir.path("locked");
    std::filesystem::create_directory(locked);
    write_file(locked + "/main.dat", "");
    ::chmod(dir.dir().c_str(), 0755);
    ::chmod(locked.c_str(), 0555);
    // Root writes anywhere: the child runs as an ordinary user.
    expect_clean_failure(locked, As::nobody, EACCES);
    ::chmod(locked.c_str(), 0755);
}

}  // namespace
