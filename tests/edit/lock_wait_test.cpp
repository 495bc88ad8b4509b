#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "charset/sjis_literal.h"
#include "console/conio.h"
#include "console/dos_sys.h"
#include "edit/edit_fixture.h"
#include "edit/rewrite.h"

namespace {

const RewriteMessages kDelete{"TEMP FILE が開けません。削除に失敗しました。\n"_sj,
                              "EDIT コマンドを使ってください。_(._.)_\n"_sj};

}  // namespace

// A rewrite that waits for a lock another run holds says what it waits for; Esc stops the wait
// and the change is not made, Ctrl-C ends the run, and a key typed meanwhile is kept.
class LockWaitTest : public EditTest {
  protected:
    const std::string before = "A a\r\n/a1\r\nB b\r\n";

    // Holds the lock of `name` beside the data file, as another run's rewrite does.
    void hold(const std::string& name) {
        holder = ::open(dir.path(name).c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    }
    void release() {
        if (holder >= 0) ::close(holder);
        holder = -1;
    }
    void TearDown() override { release(); }

    // The rewrite, the screen's first row while it waited, and how the rewrite ended.
    struct Waited {
        std::string shown;
        RewriteResult result = RewriteResult::no_change;
        std::string reason;  // row 3 of the failure screen
        int exit = -1;
    };
    Waited remove_while_held(const std::function<void()>& script) {
        Waited waited;
        at(1, 1);
        console.then([&] { waited.shown = console.row_text(1); });
        script();
        try {
            waited.result = rewrite_data(menu, Rewrite::remove, nullptr, kDelete);
        } catch (const ScriptRanDry&) {
            waited.reason = console.row_text(3);
        } catch (const ProgramExit& exit) {
            waited.exit = exit.status;
        }
        return waited;
    }

    int holder = -1;
};

TEST_F(LockWaitTest, SaysWhatItWaitsForAndEscStopsIt) {
    for (const char* held : {"main.dat", "main.$$$"}) {
        SCOPED_TRACE(held);
        load(before);
        hold(held);
        const Waited waited = remove_while_held([&] { console.key(27); });
        EXPECT_EQ(waited.shown, std::string("ほかの zel が "_sj) + held +
                                    " を書き換え終わるのを待っています。"_sj);
        EXPECT_EQ(waited.reason, "ほかの zel の書き換えを待つのをやめました。"_sj);
        EXPECT_EQ(file(), before);
        release();
    }
}

TEST_F(LockWaitTest, CtrlCEndsTheRunAsAnInterrupt) {
    load(before);
    hold("main.dat");
    const Waited waited = remove_while_held([&] { console.key(3); });
    EXPECT_EQ(waited.exit, kInterruptStatus);
    EXPECT_EQ(file(), before);
}

TEST_F(LockWaitTest, GoesOnOnceTheLockIsFreeAndKeepsWhatWasTyped) {
    load(before);
    hold("main.dat");
    const Waited waited = remove_while_held([&] { console.keys("x").then([&] { release(); }); });
    EXPECT_EQ(waited.result, RewriteResult::done);
    EXPECT_EQ(file(), "A a\r\nB b\r\n");
    ASSERT_TRUE(kbhit());
    EXPECT_EQ(getch(), 'x');
}
