// The program served by a real OpenSSH server, reached with ssh -tt as the staff reach it:
// the screens arrive through the client's pseudo-terminal.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "program_fixture.h"
#include "ssh_server.h"

namespace e2e {
namespace {

// The sample list's frame and entries, as the program shows them on 80 x 25.
const std::vector<Expect> kSampleList = {
    {7, 7, "╔═[■]═══════════════════ Select Bulletin ═"},
    {9, 8, "Welcome to the bulletin reader"},
    {9, 14, "Staff car park"},
};

::testing::AssertionResult showsList(PtyTerminal& t, int timeoutMs = 10000)
{
    return showsAll(t, kSampleList, timeoutMs);
}

class SshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        try {
            server = std::make_unique<SshServer>(env);
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
    }
    PtyTerminal login(PtyOptions options = {}) const
    {
        return PtyTerminal(server->clientCommand(), std::move(options));
    }
    // Every program the server started is gone, and so is every session, within a second.
    ::testing::AssertionResult nothingLeft() const
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        std::vector<pid_t> running;
        do {
            running.clear();
            for (pid_t p : server->programs())
                if (processRunning(p))
                    running.push_back(p);
            for (pid_t p : server->sessions())
                running.push_back(p);
            if (running.empty())
                return ::testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < until);
        auto failure = ::testing::AssertionFailure() << "still running a second later:";
        for (pid_t p : running)
            failure << " " << p;
        return failure << "\nserver log:\n" << server->log();
    }

    std::vector<std::string> env;
    std::unique_ptr<SshServer> server;
};

TEST_F(SshTest, ReadsABulletinAndQuitsWithAltX)
{
    PtyTerminal t = login();
    ASSERT_TRUE(showsList(t)) << server->log();
    EXPECT_TRUE(showsAt(t, 1, 24, "Alt-X Quit  Alt-B Bulletin Menu  F1 Help  F3 Print"));
    for (int i = 0; i < 6; ++i)
        t.send(key::Down);
    t.send(key::Enter);
    ASSERT_TRUE(
        showsAll(t, {{30, 3, " Bulletin Display "}, {71, 3, "1"}, {1, 4, "STAFF CAR PARK"}}));
    t.send(key::PgDn);
    ASSERT_TRUE(gone(t, "STAFF CAR PARK"));
    t.send(key::F3);
    t.send(key::Esc);
    ASSERT_TRUE(showsList(t));
    EXPECT_TRUE(fileBytes(server->dir() / "printer.out").rfind("STAFF CAR PARK", 0) == 0);
    t.send(key::alt('x'));
    EXPECT_TRUE(endsRestored(t, 0, 5000));
    EXPECT_TRUE(nothingLeft());
}

TEST_F(SshTest, AKilledClientLeavesNothingOnTheServer)
{
    PtyTerminal t = login();
    ASSERT_TRUE(showsList(t)) << server->log();
    t.send(key::Enter);
    ASSERT_TRUE(shows(t, "Bulletin Display"));
    ASSERT_EQ(server->programs().size(), 1u);
    t.sendSignal(SIGKILL);
    EXPECT_TRUE(t.waitExit(1000).killedBy(SIGKILL));
    EXPECT_TRUE(nothingLeft());
}

// The keys that end or stop a program in a terminal: over SSH there is no shell to go back
// to. Ctrl-C and Ctrl-\ end the session; Ctrl-Z is not obeyed, since no shell above the
// program could continue it, and the program goes on.
TEST_F(SshTest, InterruptQuitAndSuspendKeysNeverLeaveAShell)
{
    PtyTerminal t = login();
    ASSERT_TRUE(showsList(t)) << server->log();
    t.send("\x1a");  // Ctrl-Z
    t.send(key::Enter);
    ASSERT_TRUE(shows(t, "Bulletin Display"));
    EXPECT_TRUE(processRunning(server->programs().at(0)));

    for (const char* keyBytes : {"\x03", "\x1c"}) {  // Ctrl-C, Ctrl-backslash
        SCOPED_TRACE(visible(keyBytes));
        PtyTerminal u = login();
        ASSERT_TRUE(showsList(u));
        u.send(keyBytes);
        const ProcessEnd end = u.waitExit(2000);
        ASSERT_TRUE(end.ended) << u.screen();
        // The client reports a session whose command a signal ended as a failure, and gives
        // its own terminal back as it found it.
        EXPECT_FALSE(end.exitedWith(0)) << end;
    }
    t.send(key::alt('x'));
    EXPECT_TRUE(endsRestored(t, 0));
    EXPECT_TRUE(nothingLeft());
}

// Clients' terminal types that the server's terminfo lacks (kitty's and foot's entries come
// in packages of their own): the session starts with the family's entry and says so.
TEST_F(SshTest, AClientsTerminalTypeUnknownToTheServerTakesItsFamilysEntry)
{
    struct Case {
        const char* term;
        const char* used;
    };
    for (const Case& c : {Case{"xterm-kitty", "xterm-256color"}, Case{"foot", "xterm-256color"},
                          Case{"quillory-test-terminal", "vt100"}}) {
        SCOPED_TRACE(c.term);
        if (std::system((std::string("infocmp ") + c.term + " >/dev/null 2>&1").c_str()) == 0)
            continue;  // this machine has the entry after all
        PtyTerminal t = login({.env = {std::string("TERM=") + c.term}});
        ASSERT_TRUE(showsAt(t, 0, 24,
                            std::string(" Terminal type ") + c.term +
                                " is not known here: " + c.used + " is used  "))
            << server->log();
        t.send(key::Down);
        ASSERT_TRUE(showsAt(t, 0, 24, " Alt-X Quit"));
        ASSERT_TRUE(showsList(t));
        t.send(key::alt('x'));
        EXPECT_TRUE(endsRestored(t, 0));
    }
    EXPECT_TRUE(nothingLeft());
}

TEST_F(SshTest, TwentySessionsAtOnceAllShowTheirList)
{
    constexpr int kSessions = 20;
    std::vector<std::unique_ptr<PtyTerminal>> clients;
    for (int i = 0; i < kSessions; ++i)
        clients.push_back(std::make_unique<PtyTerminal>(server->clientCommand()));
    for (int i = 0; i < kSessions; ++i) {
        SCOPED_TRACE("session " + std::to_string(i));
        ASSERT_TRUE(showsList(*clients[i], 20000)) << server->log();
    }
    EXPECT_EQ(server->programs().size(), static_cast<std::size_t>(kSessions));
    for (auto& c : clients)
        c->send(key::alt('x'));
    for (int i = 0; i < kSessions; ++i) {
        SCOPED_TRACE("session " + std::to_string(i));
        EXPECT_TRUE(endsRestored(*clients[i], 0, 10000));
    }
    EXPECT_TRUE(nothingLeft());
}

// The session of someone who walked away ends by itself, and the connection with it.
class SshIdleTest : public SshTest {
protected:
    SshIdleTest() { env = {"QUILLORY_IDLE_MS=500"}; }
};

TEST_F(SshIdleTest, AnIdleSessionEndsAsAltXEndsIt)
{
    PtyTerminal t = login();
    ASSERT_TRUE(showsList(t)) << server->log();
    t.send(key::Enter);
    ASSERT_TRUE(shows(t, "Bulletin Display"));
    EXPECT_TRUE(endsRestored(t, 0, 5000));
    EXPECT_TRUE(nothingLeft());
}

}  // namespace
}  // namespace e2e
