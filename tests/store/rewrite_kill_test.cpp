// A rewrite killed with SIGKILL at any moment leaves the data file byte for byte as it was or as
// the change makes it, never in between; a temporary file it leaves is cleared by the next run.
// A signal the run can see (interrupt, termination, hang-up) waits for the rewrite to finish:
// then no temporary file is left either.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "charset/sjis_literal.h"
#include "edit/rewrite.h"
#include "store/small_filesystem.h"
#include "support/child_process.h"
#include "support/scratch_menu.h"

namespace {

struct Change {
    Rewrite kind;
    int lev;
    int i;
    const char* line;
};

// One change of every kind, each somewhere inside the file.
const Change kChanges[] = {
    {Rewrite::edit, 2, 17, "/edited 編集した行 command\n"_sj},
    {Rewrite::add, 0, 3, "追加 new parent\n"_sj},
    {Rewrite::remove, 1, 1, nullptr},
    {Rewrite::copy_to_end, 3, 2, nullptr},
};

const RewriteMessages kMessages{"TEMP FILE が開けません。編集に失敗しました。\n"_sj,
                                kUseEditCommand};

// Four parents of forty children: long enough that a rewrite takes a while to copy.
std::string old_content() {
    std::string text = "#テスト menu\r\n!suffix\r\n"_sj;
    for (int p = 1; p <= 4; ++p) {
        text += "親"_sj + std::to_string(p) + " parent command " + std::to_string(p) + "\r\n";
        for (int c = 1; c <= 40; ++c)
            text += "/子"_sj + std::to_string(c) + " child command with some words " +
                    std::string(static_cast<std::size_t>(c), 'x') + "\r\n";
    }
    return text + "$end\r\n";
}

class RewriteUnderKill : public ScratchMenuTest {
  protected:
    bool rewrite(const Change& change) {
        menu.cursor.lev = change.lev;
        menu.cursor.i = change.i;
        return rewrite_data(menu, change.kind, change.line, kMessages) == RewriteResult::done;
    }

    // A run of zel that starts on the data file as it is and makes the change. The test
    // process itself reads no data file in the loop: it stays small, and forking stays cheap.
    int start_and_rewrite(const Change& change, int ready_fd = -1) {
        use(data);
        if (ready_fd >= 0) {
            char ready = 'r';
            if (::write(ready_fd, &ready, 1) != 1) return 2;
        }
        return rewrite(change) ? 0 : 1;
    }

    // Starts such a run and returns once it has loaded the file and begins the rewrite (or
    // has died trying), so that a delay from now falls inside the rewrite.
    pid_t start_rewriting(const Change& change) {
        int ready[2];
        if (::pipe(ready) != 0) return -1;
        pid_t pid = start_child([&] {
            ::close(ready[0]);
            return start_and_rewrite(change, ready[1]);
        });
        ::close(ready[1]);
        pollfd wait{ready[0], POLLIN, 0};
        char byte = 0;
        if (::poll(&wait, 1, 10000) == 1 && ::read(ready[0], &byte, 1) < 0) byte = 0;
        ::close(ready[0]);
        return pid;
    }

    // How long a rewrite takes once the file is loaded: the window the kills fall in.
    long time_one_rewrite_us(const std::string& old) {
        std::vector<long> runs;
        for (const Change& change : kChanges) {
            write_file(data, old);
            pid_t pid = start_rewriting(change);
            long start = monotonic_us();
            EXPECT_EQ(wait_child(pid), 0);
            runs.push_back(monotonic_us() - start);
        }
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 2];
    }
};

TEST_F(RewriteUnderKill, FileIsOldOrNewAndTheNextRunLeavesNoTemporaryFile) {
    // A death by SIGKILL is not a power cut: what the disk holds does not matter, only what
    // the file system shows. On a tmpfs the syncs cost nothing and the kills come quickly.
    // Without root the directory stays a plain one.
    SmallFilesystem memory(dir.path("memory"), "size=8m");
    const std::string directory = memory.dir();
    const std::string old = old_content();
    std::vector<std::string> changed;
    for (const Change& change : kChanges) {
        load(old, directory);
        ASSERT_TRUE(rewrite(change));
        changed.push_back(file());
        ASSERT_NE(changed.back(), old);
    }
    ASSERT_EQ(names(), std::vector<std::string>{"main.dat"});

    // A little past a typical rewrite: some kills come after the rename.
    const long window_us = time_one_rewrite_us(old) * 5 / 4;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed) + ", window " + std::to_string(window_us) + " us");
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay_us(0, window_us);

    constexpr int kKills = 1000;
    int kept_old = 0;
    int made_new = 0;
    int left_temporary = 0;
    for (int n = 0; n < kKills; ++n) {
        const std::size_t which = static_cast<std::size_t>(n) % std::size(kChanges);
        const Change& change = kChanges[which];
        write_file(data, old);
        pid_t pid = start_rewriting(change);
        ASSERT_GT(pid, 0);
        ::usleep(static_cast<useconds_t>(delay_us(random)));
        ::kill(pid, SIGKILL);
        int status = wait_child(pid);
        ASSERT_TRUE(status == 0 || status == 128 + SIGKILL) << "kill " << n << ": " << status;

        const std::string now = file();
        ASSERT_TRUE(now == old || now == changed[which])
            << "kill " << n << " left " << now.size() << " bytes (old " << old.size() << ", new "
            << changed[which].size() << ")";
        (now == old ? kept_old : made_new) += 1;
        if (names().size() == 1) continue;

        // The killed run left its temporary file: the next run goes through and clears it.
        ++left_temporary;
        ASSERT_EQ(run_in_child([&] { return start_and_rewrite(change); }), 0) << "kill " << n;
        ASSERT_EQ(names(), std::vector<std::string>{"main.dat"}) << "after kill " << n;
    }
    // The kills must have landed before, inside and after the replacement for the test to
    // prove anything.
    EXPECT_GT(kept_old, 0);
    EXPECT_GT(made_new, 0);
    EXPECT_GT(left_temporary, 0);
}

TEST_F(RewriteUnderKill, ASignalThatEndsTheRunWaitsUntilTheRewriteIsDone) {
    SmallFilesystem memory(dir.path("memory"), "size=8m");
    const std::string old = old_content();
    std::vector<std::string> changed;
    for (const Change& change : kChanges) {
        load(old, memory.dir());
        ASSERT_TRUE(rewrite(change));
        changed.push_back(file());
    }
    const long window_us = time_one_rewrite_us(old) * 5 / 4;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed) + ", window " + std::to_string(window_us) + " us");
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay_us(0, window_us);
    const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

    int made_new = 0;
    for (int n = 0; n < 300; ++n) {
        const std::size_t which = static_cast<std::size_t>(n) % std::size(kChanges);
        const int signal_number = kSignals[n % std::size(kSignals)];
        write_file(data, old);
        pid_t pid = start_rewriting(kChanges[which]);
        ASSERT_GT(pid, 0);
        ::usleep(static_cast<useconds_t>(delay_us(random)));
        ::kill(pid, signal_number);
        const int status = wait_child(pid);
        ASSERT_TRUE(status == 0 || status == 128 + signal_number)
            << "signal " << n << ": " << status;
        const std::string now = file();
        ASSERT_TRUE(now == old || now == changed[which]) << "signal " << n;
        ASSERT_EQ(names(), std::vector<std::string>{"main.dat"}) << "signal " << n;
        if (now != old) ++made_new;
    }
    EXPECT_GT(made_new, 0);
}

}  // namespace
