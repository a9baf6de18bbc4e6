// The harness checked against standard programs, whose behaviour in a terminal is known.

#include "pty_terminal.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Runs ordinary programs such as printf, sh and sleep inside a PtyTerminal and compares what the
// harness reports with what those programs are known to do. The constructor starts the program;
// its output then feeds both the raw output() and the parsed screen, which cell, text, row and
// find read by zero-based column and row. The program runs alongside the test, so a test waits for
// known text before it sends keys, a signal or a new size, and calls waitExit before it judges the
// final state. Scripts that must be inspected midway block in read or sleep until the test lets
// them go on.
std::string padded(std::string s, std::size_t width)
{
    // The width counts bytes, so this matches a screen row only for ASCII text; a longer string
    // would be cut.
    s.resize(width, ' ');
    return s;
}

PtyTerminal shell(const std::string& script, PtyOptions options = {})
{
    return PtyTerminal({"sh", "-c", script}, std::move(options));
}

// A directory of its own for each test, removed afterwards.
class ScratchDirTest : public ::testing::Test {
protected:
    std::string fileText(const std::string& name) const { return scratch.read(name); }

    // Must stay ahead of dir, whose initialiser calls scratch.path(): members are initialised in
    // the order they are declared.
    ScratchDir scratch;
    fs::path dir = scratch.path();
};

TEST(PtyTerminalScreen, ReadsBackTextColoursAndAttributes)
{
    // With the format "%s", printf copies the argument as it is, so the escape bytes built by the
    // C++ literal reach the terminal without a second round of decoding.
    PtyTerminal t({"printf", "%s",
                   "hello, world\n"
                   "\x1b[1;31mR\x1b[0m\x1b[38;5;200mP\x1b[0m\x1b[48;2;1;2;3mQ\x1b[0m\x1b[7mV\x1b[0m"
                   "\x1b[94mH\x1b[0m\u2554\u2550\u2557 end"});
    ASSERT_TRUE(t.waitExit().exitedWith(0)) << t.screen();

    EXPECT_EQ(t.row(0), padded("hello, world", 80));
    EXPECT_EQ(t.text(7, 0, 5), "world");
    // Multi-byte characters take one cell each, so columns after them still line up.
    EXPECT_EQ(t.text(5, 1, 5), "\u2554\u2550\u2557 e");
    // Columns are counted in cells, not bytes: five styled letters fill columns 0 to 4 and the box
    // characters 5 to 7, though each of those takes three bytes.
    EXPECT_EQ(t.find("\u2557"), (Pos{7, 1}));
    EXPECT_EQ(t.find("end"), (Pos{9, 1}));
    EXPECT_EQ(t.text(77, 1, 3), "   ");
    // The last column is 79. Reading three cells from 77 ends exactly at the edge, while three
    // from 78 would need column 80.
    EXPECT_THROW(t.cell(80, 0), std::out_of_range);
    EXPECT_THROW(t.text(78, 0, 3), std::out_of_range);
    EXPECT_FALSE(t.find("absent"));
    // The program has ended, so this fails at once rather than after the timeout.
    EXPECT_FALSE(t.waitFor("absent"));

    const Colour none = Colour::defaultColour();
    // The expected cells pin down how colours are stored: code 94 is bright blue, 8 + 4 = index
    // 12, while bold with 31 stays index 1 and is not brightened. Reverse video sets a flag and
    // leaves both colours at their defaults. A cell the program never wrote, such as column 30,
    // reads as a plain space.
    struct Case {
        int x;
        Cell want;
    } cases[] = {
        {0, {U'R', Colour::indexed(1), none, true, false}},
        {1, {U'P', Colour::indexed(200), none, false, false}},
        {2, {U'Q', none, Colour::rgb(1, 2, 3), false, false}},
        {3, {U'V', none, none, false, true}},
        {4, {U'H', Colour::indexed(12), none, false, false}},
        {5, {U'\u2554', none, none, false, false}},
        {30, {U' ', none, none, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.cell(c.x, 1), c.want) << "cell " << c.x << ",1\n" << t.screen();
}

TEST(PtyTerminalScreen, FollowsTheAlternateScreenCursorMouseAndTitle)
{
    // The read holds the program on the alternate screen, so its modes can be checked before the
    // second half of the script undoes them. Mode 1002 reports motion while a button is held,
    // hence MouseMode::Drag below.
    PtyTerminal t = shell("echo before; tput smcup; printf '\\033[?25l\\033[?1002h\\033[?1006h"
                          "\\033]2;Quill\\007on alt\\n'; read x;"
                          "printf '\\033[?1002l\\033[?1006l\\033[?25h'; tput rmcup");
    ASSERT_TRUE(t.waitFor("on alt")) << t.screen();
    EXPECT_TRUE(t.alternateScreen());
    EXPECT_FALSE(t.cursorVisible());
    EXPECT_EQ(t.mouseMode(), MouseMode::Drag);
    EXPECT_TRUE(t.titleSet());
    EXPECT_EQ(t.title(), "Quill");
    EXPECT_FALSE(t.find("before")) << t.screen();
    EXPECT_TRUE(t.waitStable());

    t.send(key::Enter);
    ASSERT_TRUE(t.waitExit().exitedWith(0)) << t.screen();
    EXPECT_TRUE(t.restored()) << t.terminalState();
    // Leaving the alternate screen shows the main screen as it was.
    EXPECT_EQ(t.find("before"), (Pos{0, 0})) << t.screen();
    EXPECT_FALSE(t.find("on alt")) << t.screen();
}

TEST(PtyTerminalScreen, RestoredSeesEveryModeLeftBehind)
{
    // The second script changes several modes and undoes them all, so restored() must judge the
    // final state and not whether anything was ever touched. Each failing script leaves a single
    // mode behind, so a wrong answer points at that mode.
    struct Case {
        const char* script;
        bool restored;
    } cases[] = {
        {"true", true},
        {"stty raw -echo; printf '\\033[?1049h\\033[?25l\\033[?1000h'; stty sane;"
         " printf '\\033[?1000l\\033[?25h\\033[?1049l'",
         true},
        {"printf '\\033[?1049h'", false},
        {"printf '\\033[?25l'", false},
        {"printf '\\033[?1000h'", false},
        {"printf '\\033[?1003h'", false},
        {"stty -echo", false},
        {"stty -icanon", false},
    };
    for (const Case& c : cases) {
        // A new terminal for each script, or a mode left by one would spoil the result of the
        // next.
        PtyTerminal t = shell(c.script);
        ASSERT_TRUE(t.waitExit().exitedWith(0)) << c.script << "\n" << t.screen();
        EXPECT_EQ(t.restored(), c.restored) << c.script << ": " << t.terminalState();
    }
}

TEST(PtyTerminalProcess, ReportsHowTheProgramEnded)
{
    struct Case {
        std::vector<std::string> argv;
        int status;
    } cases[] = {
        {{"sh", "-c", "exit 0"}, 0},
        {{"sh", "-c", "exit 3"}, 3},
        {{"no-such-program-here"}, 127},
    };
    for (const Case& c : cases) {
        PtyTerminal t(c.argv);
        ProcessEnd end = t.waitExit();
        EXPECT_TRUE(end.exitedWith(c.status)) << c.argv.back() << ": " << end;
        // Status and signal exclude each other: an ordinary exit must leave the signal empty.
        EXPECT_FALSE(end.signal) << c.argv.back() << ": " << end;
    }
}

TEST(PtyTerminalProcess, KeepsWhatTheProgramWroteJustBeforeItEnded)
{
    // More than the pty holds, so that the end is still queued when the exit is seen.
    PtyTerminal t = shell("head -c 200000 /dev/zero | tr '\\0' x; printf '\\nlast words'");
    ASSERT_TRUE(t.waitExit().exitedWith(0));
    // The terminal turns the newline into "\r\n", so the tail is 2 + 10 = 12 bytes after the
    // 200000 letters.
    EXPECT_EQ(t.output().size(), 200000u + 12u);
    EXPECT_TRUE(t.find("last words")) << t.screen();
}

TEST(PtyTerminalProcess, ExplainsAProgramThatCannotStart)
{
    PtyTerminal t({"no-such-program-here"});
    EXPECT_TRUE(t.waitExit().exitedWith(127));
    // The reason for a failed start is read from the screen like any program output, so a test
    // that prints the screen on failure shows it.
    EXPECT_TRUE(t.find("cannot start no-such-program-here")) << t.screen();
}

TEST(PtyTerminalProcess, ReportsTheSignalThatEndedIt)
{
    // exec puts sleep in the shell's place under the same process id, so the signal ends the very
    // process being waited for, with no shell left to turn it into an exit status.
    PtyTerminal t = shell("echo ready; exec sleep 30");
    ASSERT_TRUE(t.waitFor("ready")) << t.screen();
    t.sendSignal(SIGTERM);
    ProcessEnd end = t.waitExit();
    EXPECT_TRUE(end.killedBy(SIGTERM)) << end;
    EXPECT_FALSE(end.status) << end;
}

TEST(PtyTerminalProcess, HangingUpSendsSighup)
{
    PtyTerminal t = shell("echo ready; exec sleep 30");
    ASSERT_TRUE(t.waitFor("ready")) << t.screen();
    t.hangUp();
    ProcessEnd end = t.waitExit();
    EXPECT_TRUE(end.killedBy(SIGHUP)) << end;
}

TEST(PtyTerminalProcess, DestructorKillsAndReapsARunningProgram)
{
    pid_t pid;
    {
        PtyTerminal t({"sleep", "30"});
        // Copied now because the terminal is gone when the check after the block runs.
        pid = t.pid();
        // A wait that runs out says so instead of inventing an end.
        EXPECT_FALSE(t.waitExit(50).ended);
    }
    errno = 0;
    // Signal 0 only asks whether the process exists. A killed process that nobody has waited for
    // would still be found, so ESRCH proves that it was reaped too.
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH) << "process " << pid << " is still there";
}

TEST(PtyTerminalProcess, ResizeReachesTheProgramAndTheScreen)
{
    // stty prints rows before columns, whereas resize takes columns first. The escape sequence
    // counts from one, so 30;100 is cell (99, 29), which exists only after the resize. The last
    // read keeps the program alive while the screen is checked.
    PtyTerminal t = shell("stty size; read x; stty size; printf '\\033[30;100HZ'; read x");
    ASSERT_TRUE(t.waitFor("25 80")) << t.screen();
    t.resize(100, 30);
    t.send(key::Enter);
    ASSERT_TRUE(t.waitFor("30 100")) << t.screen();
    ASSERT_TRUE(t.waitFor([&] { return t.cell(99, 29).ch == U'Z'; })) << t.screen();
    EXPECT_EQ(t.rows(), 30);
    EXPECT_EQ(t.row(29).size(), 100u);
    t.send(key::Enter);
    EXPECT_TRUE(t.waitExit().exitedWith(0));
}

using PtyTerminalIo = ScratchDirTest;

TEST_F(PtyTerminalIo, SendsBytesUnchangedToARawProgram)
{
    const std::string keys = key::alt('x') + std::string(key::F1) + std::string(key::Enter) +
                             std::string(key::CtrlPgDn) + mouse::press(0, 0) +
                             mouse::release(79, 24, mouse::Right) + mouse::drag(9, 2) +
                             mouse::wheelDown(3, 4);
    // The helpers take zero-based positions and the reports count from one: (79, 24) becomes
    // 80;25. A final m marks a release, a drag adds 32 to the button number, and 65 is the wheel
    // turning down.
    const std::string reports = "\x1b[<0;1;1M\x1b[<2;80;25m\x1b[<32;10;3M\x1b[<65;4;5M";
    ASSERT_EQ(keys.substr(keys.size() - reports.size()), reports);

    PtyTerminal t =
        shell("stty raw -echo; echo ready; head -c " + std::to_string(keys.size()) + " > got",
              {.workDir = dir.string()});
    // "ready" is printed after stty, so raw mode is in force before any key is sent; otherwise the
    // terminal could turn Enter's carriage return into a newline. head ends by itself once it has
    // the exact byte count.
    ASSERT_TRUE(t.waitFor("ready")) << t.screen();
    t.send(keys);
    ASSERT_TRUE(t.waitExit().exitedWith(0)) << t.screen();
    EXPECT_EQ(fileText("got"), keys);
}

TEST_F(PtyTerminalIo, AnswersTheProgramsCursorQuery)
{
    PtyTerminal t =
        shell("stty raw -echo; printf 'ab\\033[6n'; head -c 6 > got", {.workDir = dir.string()});
    ASSERT_TRUE(t.waitExit().exitedWith(0)) << t.screen();
    // After "ab" the cursor stands in row 1, column 3, and the reply is six bytes long, which is
    // why head asks for six.
    EXPECT_EQ(fileText("got"), "\x1b[1;3R");
}

TEST(PtyTerminalEnvironment, StartsFromAFixedEnvironment)
{
    // Settings of the test's own environment must not reach the program.
    setenv("NO_COLOR", "1", 1);
    // The shell's ${X-unset} falls back only when the variable is absent, not when it is empty.
    // The value a=b shows that an entry is split at its first equals sign.
    struct Case {
        PtyOptions options;
        const char* want;
    } cases[] = {
        {{}, "T=xterm-256color L=C.UTF-8 N=unset X=unset"},
        {{.env = {"TERM=vt100", "X=a=b"}}, "T=vt100 L=C.UTF-8 N=unset X=a=b"},
        {{.unset = {"TERM", "LANG"}}, "T=unset L=unset N=unset X=unset"},
    };
    for (Case& c : cases) {
        PtyTerminal t = shell("echo \"T=${TERM-unset} L=${LANG-unset} N=${NO_COLOR-unset} "
                              "X=${X-unset}\"",
                              c.options);
        ASSERT_TRUE(t.waitExit().exitedWith(0)) << t.screen();
        EXPECT_EQ(t.row(0), padded(c.want, 80)) << t.screen();
    }
    unsetenv("NO_COLOR");
}

}  // namespace
}  // namespace e2e
