// Runs that change one data file at the same time: their rewrites never interleave, a refused
// change goes through once retried on the file as it is now, and a temporary file that another
// run is writing is waited for, never removed.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "edit/rewrite.h"
#include "menu/model.h"
#include "support/child_process.h"
#include "support/scratch_menu.h"

namespace {

const std::string kBase = "#title\r\nA base a\r\n/a1 base\r\nB base b\r\n$end\r\n";
const RewriteMessages kMessages{"first\n", "second\n"};
constexpr int kWriters = 2;
constexpr int kChangesEach = 60;

std::string added_line(int writer, int k) {
    return "W" + std::to_string(writer) + "_" + std::to_string(k) + " cmd";
}

class ConcurrentRewrites : public ScratchMenuTest {
  protected:
    // One run: each change adds its own parent line, at the top or at the end of the file, and
    // is retried on the reloaded menu while it is refused because the file changed.
    int writer(int w) {
        menu = Menu{};
        use(data);
        int refused = 0;
        std::mt19937 random(static_cast<unsigned>(w) * 7919u + 1u);
        for (int k = 0; k < kChangesEach; ++k) {
            const std::string line = added_line(w, k) + "\n";
            const bool at_top = random() % 2 == 0;
            for (;;) {
                menu.cursor.lev = 0;
                menu.cursor.i = at_top ? 1 : menu.content.entry_count[0] + 1;
                if (rewrite_data(menu, Rewrite::add, line.c_str(), kMessages) ==
                    RewriteResult::done)
                    break;
                if (!menu.content.reloaded_note || ++refused > 1000) return 1;
            }
        }
        write_file(dir.path("refused" + std::to_string(w)), std::to_string(refused));
        return 0;
    }

    // A state a sequence of whole changes leaves: the base lines in their order, and of every
    // writer exactly its first n changes, each once.
    static std::string invalid_state(const std::string& content) {
        std::vector<std::string> base_lines;
        std::set<std::string> seen;
        int count[kWriters] = {};
        std::size_t at = 0;
        while (at < content.size()) {
            const std::size_t end = content.find("\r\n", at);
            if (end == std::string::npos) return "a line without its line end";
            const std::string line = content.substr(at, end - at);
            at = end + 2;
            if (!seen.insert(line).second) return "twice: " + line;
            if (line.rfind("W", 0) != 0) {
                base_lines.push_back(line);
                continue;
            }
            const int w = line[1] - '0';
            if (w < 0 || w >= kWriters) return "unknown line: " + line;
            ++count[w];
        }
        std::istringstream base(kBase);
        std::vector<std::string> expected;
        for (std::string line; std::getline(base, line);)
            expected.push_back(line.substr(0, line.size() - 1));
        if (base_lines != expected) return "the base lines changed";
        for (int w = 0; w < kWriters; ++w)
            for (int k = 0; k < count[w]; ++k)
                if (seen.count(added_line(w, k)) == 0)
                    return "a gap in writer " + std::to_string(w);
        return "";
    }
};

TEST_F(ConcurrentRewrites, EveryChangeLandsOnceAndTheFileIsAlwaysAWholeState) {
    std::filesystem::create_directory(dir.path("menu"));
    load(kBase, dir.path("menu"));
    std::vector<pid_t> pids;
    for (int w = 0; w < kWriters; ++w) pids.push_back(start_child([&, w] { return writer(w); }));

    // Watching while they write: every read of the file shows a state some changes left.
    int states = 0;
    int finished = 0;
    const long deadline = monotonic_ms() + 50000;
    while (finished < kWriters && monotonic_ms() < deadline) {
        const std::string now = file();
        ASSERT_EQ(invalid_state(now), "") << now;
        ++states;
        for (pid_t& pid : pids) {
            int status = 0;
            if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
                pid = -1;
                ++finished;
            }
        }
    }
    for (pid_t pid : pids) {
        if (pid > 0) {
            EXPECT_EQ(wait_child(pid), 0) << "a writer did not finish";
        }
    }

    const std::string last = file();
    EXPECT_EQ(invalid_state(last), "");
    for (int w = 0; w < kWriters; ++w)
        for (int k = 0; k < kChangesEach; ++k)
            EXPECT_NE(last.find(added_line(w, k) + "\r\n"), std::string::npos) << w << " " << k;
    EXPECT_EQ(names(), std::vector<std::string>{"main.dat"});
    EXPECT_GT(states, 1);
    // The two really met: some changes were refused and had to be made again.
    EXPECT_GT(
        std::stoi(read_file(dir.path("refused0"))) + std::stoi(read_file(dir.path("refused1"))), 0);
}

TEST_F(ConcurrentRewrites, ATemporaryFileAnotherRunWritesIsWaitedForNotRemoved) {
    load(kBase);
    const std::string temporary = dir.path("main.$$$");
    const int held = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    pid_t pid = start_child([&] {
        ::close(held);  // the lock stays the test's alone
        menu.cursor.lev = 0;
        menu.cursor.i = 1;
        return rewrite_data(menu, Rewrite::add, "N new\n", kMessages) == RewriteResult::done ? 0
                                                                                             : 1;
    });
    ::usleep(300000);
    struct stat info;
    ASSERT_EQ(::fstat(held, &info), 0);
    EXPECT_EQ(info.st_nlink, 1u) << "the other run's temporary file was removed";
    EXPECT_EQ(file(), kBase) << "the rewrite did not wait";
    ::close(held);  // the other run ends without removing it: a stale file now
    EXPECT_EQ(wait_child(pid), 0);
    EXPECT_EQ(file(), "#title\r\nN new\r\n" + kBase.substr(8));
    EXPECT_EQ(names(), std::vector<std::string>{"main.dat"});
}

}  // namespace
