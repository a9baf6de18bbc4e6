// TerminalInput reading a pseudo-terminal, as the program reads its terminal: how long a read
// waits, what an idle wait costs, and the keys of xterm's terminfo entry.
#include "platform/terminal_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <future>
#include <string_view>
#include <thread>

#include "platform/bios_keys.h"
#include "platform/terminfo_keys.h"

// Last: it defines every terminfo capability name as a macro.
#include <term.h>

namespace {

using platform::InputEvent;
using platform::TerminalInput;
namespace b = platform::bios;

std::uint64_t cpuMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
           static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

// Standard input is the slave side of a fresh pseudo-terminal in raw mode while the test
// runs; the test types on the master side.
class PtyInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(::grantpt(master_), 0);
        ASSERT_EQ(::unlockpt(master_), 0);
        const int slave = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave, 0);
        termios raw{};
        ASSERT_EQ(::tcgetattr(slave, &raw), 0);
        ::cfmakeraw(&raw);
        ASSERT_EQ(::tcsetattr(slave, TCSANOW, &raw), 0);
        savedStdin_ = ::dup(STDIN_FILENO);
        ASSERT_EQ(::dup2(slave, STDIN_FILENO), STDIN_FILENO);
        ::close(slave);
    }
    void TearDown() override
    {
        if (savedStdin_ >= 0) {
            ::dup2(savedStdin_, STDIN_FILENO);
            ::close(savedStdin_);
        }
        if (master_ >= 0)
            ::close(master_);
    }

    void type(std::string_view bytes) const
    {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    struct Timed {
        InputEvent event;
        std::uint64_t ms = 0;     // wall time the read took
        std::uint64_t cpuMs = 0;  // CPU time it took
        bool ended = true;        // false: it was still waiting 5 s past its timeout
    };
    // One read, watched: a read that never ends is failed and then woken by a typed key, so
    // that the test goes on.
    Timed timedRead(TerminalInput& in, int timeoutMs) const
    {
        const std::uint64_t start = TerminalInput::nowMs(), cpuStart = cpuMs();
        auto read = std::async(std::launch::async, [&] {
            Timed t;
            t.event = in.read(timeoutMs);
            t.ms = TerminalInput::nowMs() - start;
            t.cpuMs = cpuMs() - cpuStart;
            return t;
        });
        const auto limit = std::chrono::milliseconds(std::max(timeoutMs, 0) + 5000);
        if (read.wait_for(limit) == std::future_status::ready)
            return read.get();
        type("x");
        Timed t = read.get();
        t.ended = false;
        return t;
    }

    int master_ = -1;
    int savedStdin_ = -1;
};

TEST_F(PtyInput, AnIdleWaitEndsOnTimeWithoutUsingTheProcessor)
{
    TerminalInput in(25);
    const Timed t = timedRead(in, 2000);
    ASSERT_TRUE(t.ended) << "the read went on past its timeout";
    EXPECT_EQ(t.event.type, InputEvent::Type::Timeout);
    EXPECT_GE(t.ms, 2000u) << "it ended early";
    EXPECT_LT(t.ms, 3500u);
    // A loop that looks again and again would take about as much processor time as it waits.
    EXPECT_LE(t.cpuMs, 20u) << "CPU time over a 2 s idle wait";
}

TEST_F(PtyInput, AReadEndsWithTheFirstKeyAndAtOnceWhenTheDeadlineHasPassed)
{
    TerminalInput in(25);
    // Nothing typed and no time to wait: at once.
    Timed t = timedRead(in, 0);
    ASSERT_TRUE(t.ended);
    EXPECT_EQ(t.event.type, InputEvent::Type::Timeout);
    EXPECT_LT(t.ms, 1000u);
    // A key typed before the read, whatever its timeout.
    for (int timeoutMs : {0, 50, -1}) {
        SCOPED_TRACE(timeoutMs);
        type("a");
        t = timedRead(in, timeoutMs);
        ASSERT_TRUE(t.ended);
        ASSERT_EQ(t.event.type, InputEvent::Type::Key);
        EXPECT_EQ(t.event.keyCode, b::charKey('a'));
    }
    // A key typed while a long read waits ends it.
    std::thread typist([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        type("b");
    });
    t = timedRead(in, 3000);
    typist.join();
    ASSERT_TRUE(t.ended);
    ASSERT_EQ(t.event.type, InputEvent::Type::Key);
    EXPECT_EQ(t.event.keyCode, b::charKey('b'));
    EXPECT_LT(t.ms, 2000u) << "the key did not end the wait";
    // A lone ESC is settled as Esc after the escape delay, even by a read that may not wait;
    // then the deadline holds again.
    type("\x1b");
    t = timedRead(in, 0);
    ASSERT_TRUE(t.ended);
    ASSERT_EQ(t.event.type, InputEvent::Type::Key);
    EXPECT_EQ(t.event.keyCode, b::Esc);
    EXPECT_GE(t.ms, 25u);
    t = timedRead(in, 0);
    ASSERT_TRUE(t.ended);
    EXPECT_EQ(t.event.type, InputEvent::Type::Timeout);
}

// A read that has waited past its deadline for the rest of a sequence, which then types
// nothing (a terminal's report), ends there: it does not start a wait without end.
TEST_F(PtyInput, AReadPastItsDeadlineAfterAReportEndsThere)
{
    TerminalInput in(200);
    type("\x1b");
    std::thread typist([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        type("[?69;2$y");
    });
    const Timed t = timedRead(in, 0);
    typist.join();
    ASSERT_TRUE(t.ended) << "the read did not end after its deadline";
    EXPECT_EQ(t.event.type, InputEvent::Type::Timeout);
    EXPECT_LT(t.ms, 1000u);
    EXPECT_EQ(in.decoder().takeModeReport(69), 2) << "the report was read";
}

// The keys as xterm sends them, with its terminfo entry loaded as the program loads it; the
// shifted keys are known through that entry alone.
TEST_F(PtyInput, XtermsTerminfoKeysAreThePcKeys)
{
    int error = 0;
    ASSERT_EQ(setupterm("xterm", STDIN_FILENO, &error), 0) << "no xterm entry: " << error;
    struct Key {
        const char* name;
        std::string_view bytes;
        std::uint16_t key;
    };
    const Key keys[] = {
        {"Shift-Up (kri)", "\x1b[1;2A", b::Up},
        {"Shift-Down (kind)", "\x1b[1;2B", b::Down},
        {"Shift-Left (kLFT)", "\x1b[1;2D", b::Left},
        {"Shift-Right (kRIT)", "\x1b[1;2C", b::Right},
        {"Shift-Home (kHOM)", "\x1b[1;2H", b::Home},
        {"Shift-End (kEND)", "\x1b[1;2F", b::End},
        {"Shift-PgUp (kPRV)", "\x1b[5;2~", b::PgUp},
        {"Shift-PgDn (kNXT)", "\x1b[6;2~", b::PgDn},
        {"Shift-Ins (kIC)", "\x1b[2;2~", b::ShiftIns},
        {"Shift-Del (kDC)", "\x1b[3;2~", b::ShiftDel},
        {"Shift-Tab (kcbt)", "\x1b[Z", b::ShiftTab},
        {"Up (kcuu1)", "\x1bOA", b::Up},
        {"Home (khome)", "\x1bOH", b::Home},
        {"F1 (kf1)", "\x1bOP", b::F1},
        {"F5 (kf5)", "\x1b[15~", b::F5},
        {"F12 (kf12)", "\x1b[24~", b::F12},
    };
    {
        // Without the entry the shifted cursor keys are nothing the program knows.
        TerminalInput bare(25);
        type("\x1b[1;2A");
        const Timed t = timedRead(bare, 500);
        EXPECT_FALSE(t.event.type == InputEvent::Type::Key && t.event.keyCode == b::Up);
        while (bare.read(100).type != InputEvent::Type::Timeout) {
        }
    }
    TerminalInput in(25);
    platform::mapTerminfoKeys(in.decoder());
    for (const Key& k : keys) {
        type(k.bytes);
        const Timed t = timedRead(in, 1000);
        ASSERT_TRUE(t.ended);
        EXPECT_EQ(t.event.type, InputEvent::Type::Key) << k.name;
        EXPECT_EQ(t.event.keyCode, k.key) << k.name;
        EXPECT_EQ(in.read(0).type, InputEvent::Type::Timeout) << k.name << ": one key only";
    }
    del_curterm(cur_term);
}

}  // namespace
