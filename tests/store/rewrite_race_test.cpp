// A user who may write the data file's directory races the rewrite: the moment the temporary
// file appears (inotify) he swaps it for a symbolic link to a file of root's. Nothing the
// rewrite does reaches that file, and a rewrite that reports success has put its own file in
// place.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "edit/rewrite.h"
#include "menu/model.h"
#include "support/child_process.h"
#include "support/scratch_menu.h"

namespace {

const RewriteMessages kMessages{"first\n", "second\n"};
constexpr int kEdits = 150;

// Long enough that the copy is still being written when the swap comes.
std::string big_menu() {
    std::string text = "A echo a\n";
    for (int k = 0; k < 6000; ++k) text += " comment line " + std::to_string(k) + " ..........\n";
    return text;
}

class SymlinkRace : public ScratchMenuTest {
  protected:
    // Waits (bounded) for the temporary file to appear, then, after `delay_us`, swaps it with
    // the bait, a symbolic link to the victim.
    void attack(int watch, int delay_us) {
        char events[4096] __attribute__((aligned(alignof(inotify_event))));
        const long deadline = monotonic_ms() + 2000;
        for (long now = monotonic_ms(); now < deadline; now = monotonic_ms()) {
            pollfd wait{watch, POLLIN, 0};
            if (::poll(&wait, 1, static_cast<int>(deadline - now)) != 1) return;
            const ssize_t length = ::read(watch, events, sizeof events);
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len > 0 && std::strcmp(event->name, "main.$$$") == 0) {
                    if (delay_us > 0) ::usleep(static_cast<useconds_t>(delay_us));
                    if (::renameat2(AT_FDCWD, dir.path("bait").c_str(), AT_FDCWD,
                                    dir.path("main.$$$").c_str(), RENAME_EXCHANGE) == 0)
                        ++swaps;
                    return;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    // The directory as each edit finds it: the bait ready, nothing left of the last attack.
    void reset_directory() {
        std::filesystem::remove(dir.path("main.$$$"));
        std::filesystem::remove(dir.path("bait"));
        std::filesystem::create_symlink(victim, dir.path("bait"));
    }

    std::string victim;
    std::atomic<int> swaps{0};
};

TEST_F(SymlinkRace, TheSwapNeverReachesAnotherFile) {
    ScratchDir outside;
    victim = outside.path("victim");
    write_file(victim, "root's secret\n");
    ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
    struct stat victim_before;
    ASSERT_EQ(::stat(victim.c_str(), &victim_before), 0);

    const std::string content = big_menu();
    load(content);
    // Root edits another user's file: the owner is given to the temporary file.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(data.c_str(), 65534, 65534), 0);
    }
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir.dir().c_str(), IN_CREATE), 0);

    // -1: no attack, and the edit must go through: an attack leaves nothing that stops the next
    // edit. How many attacked edits zel refuses depends on who wins each race.
    const int delays_us[] = {0, 0, 50, 200, 1000, -1};
    int done = 0;
    for (int edit = 0; edit < kEdits; ++edit) {
        SCOPED_TRACE(edit);
        reset_directory();
        write_file(data, content);
        use(data);
        for (char drain[4096]; ::read(watch, drain, sizeof drain) > 0;) {
        }
        const int delay_us = delays_us[edit % std::size(delays_us)];
        std::thread attacker([&] {
            if (delay_us >= 0) attack(watch, delay_us);
        });
        menu.cursor.lev = 0;
        menu.cursor.i = 1;
        bool reported_done = false;
        try {
            reported_done =
                rewrite_data(menu, Rewrite::add, "N new\n", kMessages) == RewriteResult::done;
        } catch (const ScriptRanDry&) {
            // the failure screen, waiting for a key
        }
        attacker.join();
        if (delay_us < 0) {
            EXPECT_TRUE(reported_done) << "an edit nobody attacked";
        }

        struct stat victim_now;
        ASSERT_EQ(::lstat(victim.c_str(), &victim_now), 0);
        ASSERT_EQ(read_file(victim), "root's secret\n");
        ASSERT_EQ(victim_now.st_mode, victim_before.st_mode);
        ASSERT_EQ(victim_now.st_uid, victim_before.st_uid);
        ASSERT_EQ(victim_now.st_gid, victim_before.st_gid);
        struct stat placed;
        ASSERT_EQ(::lstat(data.c_str(), &placed), 0);
        ASSERT_TRUE(S_ISREG(placed.st_mode)) << "the menu is no regular file any more";
        if (reported_done) {
            ++done;
            ASSERT_EQ(read_file(data), "N new\n" + content);
            if (::geteuid() == 0) {
                ASSERT_EQ(placed.st_uid, 65534u);
            }
        } else {
            ASSERT_EQ(read_file(data), content);
        }
    }
    ::close(watch);
    // The attack really met the rewrites.
    EXPECT_GT(swaps.load(), 0);
    EXPECT_GE(done, kEdits / static_cast<int>(std::size(delays_us)));
}

}  // namespace
