// The whole screen on request, and the cursor of a terminal that cannot hide it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <string>

#include "program_fixture.h"

namespace e2e {
namespace {

constexpr std::string_view ctrlL = "\x0c";

// Writes to the program's terminal as another program would (printf ... > /dev/pts/N).
void writeBehindItsBack(const PtyTerminal& t, std::string_view bytes)
{
    char tty[PATH_MAX] = {};
    const std::string fd = "/proc/" + std::to_string(t.pid()) + "/fd/1";
    ASSERT_GT(::readlink(fd.c_str(), tty, sizeof tty - 1), 0);
    const int out = ::open(tty, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(out, 0) << tty;
    EXPECT_EQ(::write(out, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(out);
}

class Repaint : public ProgramTest, public ::testing::WithParamInterface<const char*> {
protected:
    PtyTerminal startOn(std::vector<std::string> env = {})
    {
        writeFile("QXDATA.DAT", configRecord("B.TXT", "Repainted"));
        writeFile("B.TXT", "first line\nsecond line\n");
        PtyOptions options;
        options.env = {std::string("TERM=") + GetParam()};
        for (std::string& e : env)
            options.env.push_back(std::move(e));
        return start({}, options);
    }

    // Garbage over the screen shows until Ctrl-L, which brings the screen back as it was;
    // the key does nothing else.
    void expectCtrlLRepaints(PtyTerminal& t)
    {
        ASSERT_TRUE(t.waitStable());
        const std::string before = t.screen();
        writeBehindItsBack(t, "\x1b[12;10HGARBAGE\x1b[1;1Hxx\x1b[25;70Hyy");
        ASSERT_TRUE(t.waitFor([&] { return t.row(11).find("GARBAGE") != std::string::npos; }))
            << t.screen();
        t.send(ctrlL);
        EXPECT_TRUE(t.waitFor([&] { return t.screen() == before; })) << "wanted:\n"
                                                                     << before << "\nshown:\n"
                                                                     << t.screen();
        t.waitStable();
        EXPECT_EQ(t.screen(), before);
    }
};

TEST_P(Repaint, CtrlLRepaintsTheWholeScreenWhereverTheProgramWaits)
{
    PtyTerminal t = startOn({"QUILLORY_PRINTER=no/such/dir/out.prn"});
    ASSERT_TRUE(shows(t, "Repainted"));
    expectCtrlLRepaints(t);  // the list

    t.send(key::Enter);
    ASSERT_TRUE(shows(t, "first line"));
    expectCtrlLRepaints(t);  // the window

    t.send(key::F3);  // a message on the bottom row, until a key: Ctrl-L keeps it
    ASSERT_TRUE(shows(t, "Cannot open printer no/such/dir/out.prn"));
    expectCtrlLRepaints(t);
    t.send("x");
    ASSERT_TRUE(gone(t, "Cannot open printer"));

    t.send(key::F1);  // a box
    ASSERT_TRUE(shows(t, "OK"));
    expectCtrlLRepaints(t);
    t.send(key::Esc);
    ASSERT_TRUE(shows(t, "first line"));
    t.send(key::alt('x'));
    EXPECT_TRUE(endsRestored(t, 0));
}

// While a print runs under "Printing... Esc Cancel" too; Esc still cancels after it.
TEST_P(Repaint, CtrlLRepaintsUnderTheBusyLine)
{
    // The command waits at a gate until the test opens it.
    const std::string gate = path("gate").string();
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    PtyTerminal t = startOn({"QUILLORY_PRINTER=|sh -c \"read x < gate\""});
    ASSERT_TRUE(shows(t, "Repainted"));
    t.send(key::Enter);
    ASSERT_TRUE(shows(t, "first line"));
    t.send(key::F3);
    ASSERT_TRUE(shows(t, "Printing..."));
    expectCtrlLRepaints(t);
    t.send(key::Esc);
    ASSERT_TRUE(gone(t, "Printing..."));
    ::close(::open(gate.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    t.send(key::alt('x'));
    EXPECT_TRUE(endsRestored(t, 0));
}

INSTANTIATE_TEST_SUITE_P(Terminals, Repaint,
                         ::testing::Values("xterm-256color", "tmux-256color", "linux", "vt100"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             std::string name = p.param;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

// A terminal that cannot hide its cursor (vt100 has no civis) finds it in the bottom-left
// corner after every update, not where the last write ended.
TEST_F(ProgramTest, OnATerminalThatCannotHideItTheCursorIsParkedAfterEveryUpdate)
{
    writeFile("QXDATA.DAT", configRecord("A.TXT", "First") + configRecord("B.TXT", "Second"));
    writeFile("A.TXT", "alpha\n");
    writeFile("B.TXT", "beta\n");
    PtyOptions options;
    options.env = {"TERM=vt100"};
    PtyTerminal t = start({}, options);
    const Pos parked{0, 24};
    const auto parkedAfter = [&](std::string_view keys, std::string_view shown) {
        t.send(keys);
        if (!shown.empty()) {
            EXPECT_TRUE(shows(t, shown));
        }
        t.waitStable();
        EXPECT_EQ(t.cursor(), parked) << "after " << visible(keys) << "\n" << t.screen();
    };
    parkedAfter("", "Second");
    parkedAfter(key::Down, "");
    parkedAfter(key::Up, "");
    parkedAfter(key::Enter, "alpha");
    parkedAfter(key::Down, "");
    parkedAfter(key::F1, "OK");
    parkedAfter(key::Esc, "Bulletin Display");
    parkedAfter(key::Up, "alpha");
    parkedAfter(ctrlL, "alpha");
    t.resize(100, 30);
    t.waitStable();
    EXPECT_EQ(t.cursor(), (Pos{0, 29})) << t.screen();
    t.send(key::alt('x'));
    t.send(key::alt('x'));
    EXPECT_TRUE(endsRestored(t, 0));
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// Where the UTF-8 of the output breaks: a lead byte not followed by its continuation bytes,
// or a continuation byte without its lead; npos when every character is whole.
std::size_t brokenCharacterAt(const std::string& out)
{
    for (std::size_t i = 0; i < out.size();) {
        const auto b = static_cast<unsigned char>(out[i]);
        const int more = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
        if (more < 0)
            return i;
        for (int k = 1; k <= more; ++k)
            if (i + k >= out.size() || (static_cast<unsigned char>(out[i + k]) & 0xC0) != 0x80)
                return i;
        i += static_cast<std::size_t>(more) + 1;
    }
    return std::string::npos;
}

// A repaint larger than the terminal takes at once is cut short by a signal whose handler
// writes to the terminal (SIGTSTP leaves the screen and, with no shell to stop it, enters it
// again). Those bytes never land inside a character of the repaint, whose writes go on
// where they stopped.
TEST_F(ProgramTest, ASignalDuringALargeWriteNeverCutsACharacter)
{
    writeFile("QXDATA.DAT", configRecord("B.TXT", "Cut"));
    writeFile("B.TXT", "text\n");
    PtyOptions options;
    options.cols = 200;
    options.rows = 60;
    options.env = {"TERM=linux"};
    PtyTerminal t = start({}, options);
    ASSERT_TRUE(shows(t, "Cut"));
    t.waitStable();
    for (int round = 0; round < 10; ++round) {
        // Nothing is read meanwhile: three whole repaints (about 36 KB each) are more than
        // the pseudo-terminal holds.
        t.send(std::string(3, ctrlL[0]));
        ::usleep(50 * 1000);
        t.sendSignal(SIGTSTP);
        ::usleep(20 * 1000);
        t.waitStable();
    }
    const std::size_t at = brokenCharacterAt(t.output());
    EXPECT_EQ(at, std::string::npos) << visible(
        t.output().substr(at == std::string::npos ? 0 : at - std::min<std::size_t>(at, 40), 80));
    EXPECT_TRUE(shows(t, "Cut"));
    t.send(key::alt('x'));
    EXPECT_TRUE(endsRestored(t, 0));
}

}  // namespace
}  // namespace e2e
