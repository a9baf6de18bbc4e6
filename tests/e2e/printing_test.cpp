// Printing as a user meets it: every printer that cannot be used is told on the bottom row
// until a key, a long print can be cancelled, and a stalled printer never leaves the
// program deaf.

#include "hostile_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace e2e::hostile {
namespace {

constexpr int bottomRow = 24;

void writeBulletin(const Scratch& s, const std::string& text = "first line\nsecond line\n")
{
    s.write("QXDATA.DAT", entry("B.TXT", "The bulletin"));
    s.write("B.TXT", text);
}

std::unique_ptr<PtyTerminal> startWith(const Scratch& s, std::vector<std::string> env,
                                       std::vector<std::string> unset = {})
{
    PtyOptions options;
    options.workDir = s.path();
    options.env = {today};
    for (std::string& e : env)
        options.env.push_back(std::move(e));
    options.unset = std::move(unset);
    return std::make_unique<PtyTerminal>(std::vector<std::string>{QUILLORY_BINARY},
                                         std::move(options));
}

// The display window of B.TXT, open.
::testing::AssertionResult openBulletin(PtyTerminal& t)
{
    if (!t.waitFor("Select Bulletin"))
        return ::testing::AssertionFailure() << "no list\n" << t.screen();
    t.send(key::Enter);
    if (!t.waitFor("first line"))
        return ::testing::AssertionFailure() << "no window\n" << t.screen();
    t.waitStable();
    return ::testing::AssertionSuccess();
}

bool statusLineShows(const PtyTerminal& t) { return t.row(bottomRow).find("Alt-X Quit") == 1; }

// Esc on a fault line ends the copy: the status line comes back, and neither "Printing..."
// nor the fault line shows again for longer than the printer's time limit.
void expectCancelledAtOnce(PtyTerminal& t, int timeoutMs)
{
    t.send(key::Esc);
    ASSERT_TRUE(t.waitFor([&] { return statusLineShows(t); })) << t.screen();
    EXPECT_FALSE(t.waitFor([&] { return !statusLineShows(t); }, 2 * timeoutMs + 500))
        << "the copy went on after Esc\n"
        << t.screen();
}

// F3 shows the message on the bottom row and nothing else changes; a key clears it and does
// nothing more (the window stays open).
void expectToldUntilAKey(PtyTerminal& t, const std::string& message)
{
    const std::string before = t.screen();
    t.send(key::F3);
    ASSERT_TRUE(t.waitFor([&] { return t.row(bottomRow) == padCells(" " + message, 80); }))
        << "wanted: " << message << "\n"
        << t.screen();
    const std::string withMessage = t.screen();
    EXPECT_EQ(withMessage.substr(0, withMessage.rfind('\n')), before.substr(0, before.rfind('\n')))
        << "only the bottom row changed";
    expectModesHeld(t);
    t.send("x");
    ASSERT_TRUE(t.waitFor([&] { return statusLineShows(t); })) << t.screen();
    t.waitStable();
    EXPECT_EQ(t.screen(), before) << "the key did nothing else";
    expectAnswersKeys(t);
    quitNormally(t);
}

struct UnusablePrinter {
    const char* name;
    std::string setting;  // empty: unset, and no spooler on the PATH
    std::string message;
    std::string notice = "";  // told at start, before the list takes keys; empty: none
};

std::ostream& operator<<(std::ostream& os, const UnusablePrinter& c) { return os << c.name; }

class ToldUntilAKey : public ::testing::TestWithParam<UnusablePrinter> {};

TEST_P(ToldUntilAKey, OnTheBottomRow)
{
    const UnusablePrinter& c = GetParam();
    if (c.setting.empty() && access("/dev/lp0", F_OK) == 0)
        GTEST_SKIP() << "this machine has /dev/lp0";
    Scratch s;
    writeBulletin(s);
    fs::create_directories(s / "empty");
    ASSERT_EQ(mkfifo((s / "fifo").c_str(), 0600), 0);
    auto t = c.setting.empty()
                 ? startWith(s, {"PATH=" + (s / "empty").string()}, {"QUILLORY_PRINTER"})
                 : startWith(s, {"QUILLORY_PRINTER=" + c.setting});
    if (!c.notice.empty()) {
        ASSERT_TRUE(t->waitFor([&] { return t->row(bottomRow) == padCells(" " + c.notice, 80); }))
            << "wanted at start: " << c.notice << "\n"
            << t->screen();
        t->send("x");
        ASSERT_TRUE(t->waitFor([&] { return statusLineShows(*t); })) << t->screen();
    }
    ASSERT_TRUE(openBulletin(*t));
    expectToldUntilAKey(*t, c.message);
    EXPECT_FALSE(fs::exists(s / "LPT1"));
}

const UnusablePrinter unusablePrinters[] = {
    {"NoPrinterAtAll", "", "No printer: set QUILLORY_PRINTER"},
    {"PathThatCannotBeOpened", "no/such/dir/out.prn",
     "Cannot open printer no/such/dir/out.prn: No such file or directory"},
    // A path in UTF-8, as the user's locale writes it, shows as written.
    {"PathInTheUsersLanguage", "no/such/dossier/imprim\u00e9.prn",
     "Cannot open printer no/such/dossier/imprim\u00e9.prn: No such file or directory"},
    {"CommandThatCannotStart", "|/no/such/prog",
     "Cannot start printer command /no/such/prog: No such file or directory"},
    {"CommandThatFails", "|false", "Printer command false failed: exit status 1"},
    // What it wrote to its standard error never reaches the screen but the message.
    {"CommandThatSaysWhy",
     "|sh -c \"cat >/dev/null; echo 'lp: The printer does not exist.' >&2; exit 1\"",
     "Printer command sh failed: exit status 1: lp: The printer does not exist."},
    // Only the end of what it writes is kept, however much that is.
    {"CommandThatSaysMuch",
     "|sh -c \"cat >/dev/null; yes 'lp: noise' | head -c 50000000 >&2; echo 'lp: the last word' "
     ">&2; exit 1\"",
     "Printer command sh failed: exit status 1: lp: the last word"},
    // A spooler speaks the user's language: UTF-8 shows as written, not byte by byte.
    {"CommandThatSaysWhyInItsLanguage",
     "|sh -c \"cat >/dev/null; printf 'lp: l\\342\\200\\231imprimante \\303\\251tait absente\\n' "
     ">&2; exit 1\"",
     "Printer command sh failed: exit status 1: lp: l\u2019imprimante \u00e9tait absente"},
    {"QuoteLeftOpen", "|lp -t \"Staff",
     "Cannot start printer command lp -t \"Staff: a quote is not closed",
     "QUILLORY_PRINTER=|lp -t \"Staff is not understood: a quote is not closed"},
    {"NothingAfterTheBar", "|", "No printer command after |: set QUILLORY_PRINTER",
     "QUILLORY_PRINTER=| is not understood: no command after |"},
    {"FifoWithoutReader", "fifo", "Cannot open printer fifo: no program is reading it"},
};

INSTANTIATE_TEST_SUITE_P(Printing, ToldUntilAKey, ::testing::ValuesIn(unusablePrinters),
                         [](const ::testing::TestParamInfo<UnusablePrinter>& p) {
                             return std::string(p.param.name);
                         });

// A job for the spooler, the default one or a command that names no title, is named after
// the bulletin's title in the list, so that a shared printer's queue says which it is.
TEST(Printing, SpoolerJobsAreNamedAfterTheBulletin)
{
    for (const char* setting : {"", "|lp -d office", "|lp -t Mine"}) {
        SCOPED_TRACE(std::string("QUILLORY_PRINTER=") + setting);
        if (!*setting && access("/dev/lp0", F_OK) == 0)
            continue;  // the default would be the device
        Scratch s;
        writeBulletin(s);
        fs::create_directories(s / "bin");
        s.write("bin/lp", "#!/bin/sh\nprintf '[%s]' \"$@\" > \"$0.args\"; cat > \"$0.job\"\n");
        chmod((s / "bin/lp").c_str(), 0755);
        const std::string path = "PATH=" + (s / "bin").string() + ":/usr/bin:/bin";
        auto t = *setting ? startWith(s, {path, std::string("QUILLORY_PRINTER=") + setting})
                          : startWith(s, {path}, {"QUILLORY_PRINTER"});
        ASSERT_TRUE(openBulletin(*t));
        t->send(key::F3);
        // The file changes without any output to wait for.
        for (int i = 0; i < 500 && fileBytes(s / "bin/lp.job").size() < 25; ++i)
            t->pump(10);
        ASSERT_EQ(fileBytes(s / "bin/lp.job"), "first line\r\nsecond line\r\n");
        const std::string expected = *setting == '\0'    ? "[-t][The bulletin]"
                                     : setting[5] == 'd' ? "[-t][The bulletin][-d][office]"
                                                         : "[-t][Mine]";
        EXPECT_EQ(fileBytes(s / "bin/lp.args"), expected);
        quitNormally(*t);
    }
}

// The bulletin as its own printer (here through a symbolic link) would grow without end.
TEST(Printing, ABulletinIsNeverPrintedOntoItself)
{
    Scratch s;
    writeBulletin(s);
    fs::create_symlink(s / "B.TXT", s / "PRN.LNK");
    struct stat before {};
    ASSERT_EQ(stat((s / "B.TXT").c_str(), &before), 0);
    auto t = startWith(s, {"QUILLORY_PRINTER=" + (s / "PRN.LNK").string()});
    ASSERT_TRUE(openBulletin(*t));
    expectToldUntilAKey(*t, "Cannot print a file onto itself: " + (s / "PRN.LNK").string());
    struct stat after {};
    ASSERT_EQ(stat((s / "B.TXT").c_str(), &after), 0);
    EXPECT_EQ(s.read("B.TXT"), "first line\nsecond line\n");
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

bool printingLineShows(const PtyTerminal& t)
{
    return t.row(bottomRow) == padCells(" Printing... Esc Cancel", 80);
}

// The children of the program, as /proc lists them: a zombie stays listed until reaped.
std::vector<pid_t> childrenOf(pid_t pid)
{
    std::vector<pid_t> out;
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    pid_t child;
    while (in >> child)
        out.push_back(child);
    return out;
}

// Lets every command waiting to read the FIFO go on: each reads the end of its data. O_RDWR
// does not wait for a reader, so this never blocks.
void openGate(const std::string& gate)
{
    int fd = open(gate.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    close(fd);
}

// A printer command that does not end: after about a second the bottom row says that it
// prints, Esc there gives the program back at once, and the command, once it ends by
// itself, does not stay behind as a zombie.
TEST(Printing, ALongPrintShowsItselfAndEscGivesTheProgramBack)
{
    Scratch s;
    writeBulletin(s);
    const std::string gate = (s / "GATE").string();
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    s.write("slow.sh", "#!/bin/sh\nread x < " + gate + "\n");
    chmod((s / "slow.sh").c_str(), 0755);
    auto t = startWith(s, {"QUILLORY_PRINTER=|" + (s / "slow.sh").string()});
    ASSERT_TRUE(openBulletin(*t));
    t->send(key::F3);
    ASSERT_TRUE(t->waitFor([&] { return printingLineShows(*t); })) << t->screen();
    t->send(key::Esc);
    ASSERT_TRUE(t->waitFor([&] { return statusLineShows(*t); })) << t->screen();
    // The command still runs, and the program answers keys.
    EXPECT_EQ(childrenOf(t->pid()).size(), 1u);
    t->send(key::Down);
    ASSERT_TRUE(t->waitFor([&] { return windowRow(*t, 0) == padCells("second line", 76); }))
        << t->screen();
    // The command ends; the program reaps it.
    openGate(gate);
    EXPECT_TRUE(t->waitFor([&] { return childrenOf(t->pid()).empty(); }))
        << "the ended command stays a zombie";
    quitNormally(*t);
}

// A bulletin that never ends (a character device) is printed until Esc.
TEST(Printing, ASourceThatNeverEndsStopsAtEsc)
{
    Scratch s;
    s.write("QXDATA.DAT", entry("/dev/zero", "Zeros"));
    auto t = startWith(s, {"QUILLORY_PRINTER=/dev/null"});
    ASSERT_TRUE(t->waitFor("Select Bulletin")) << t->screen();
    t->send(key::Enter);
    ASSERT_TRUE(t->waitFor("Bulletin Display")) << t->screen();
    t->waitStable();
    t->send(key::F3);
    ASSERT_TRUE(t->waitFor([&] { return printingLineShows(*t); })) << t->screen();
    t->send(key::Esc);
    ASSERT_TRUE(t->waitFor([&] { return statusLineShows(*t); })) << t->screen();
    EXPECT_TRUE(t->find("Bulletin Display")) << "Esc stopped the print, not the window\n"
                                             << t->screen();
    expectAnswersKeys(*t);
    quitNormally(*t);
}

// A printer command that stops reading: its write waits under the "Printing..." line, where
// Esc ends it at once; without Esc the time limit brings the fault line, and after Cancel
// there the program takes keys again at once.
TEST(Printing, AStalledPrinterCommandNeverLeavesTheProgramDeaf)
{
    Scratch s;
    std::string text = "first line\nsecond line\n";
    for (int i = 0; i < 20000; ++i)
        text += "printed line " + std::to_string(i) + "\n";  // far more than a pipe holds
    writeBulletin(s, text);
    const std::string gate = (s / "GATE").string();
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    s.write("stuck.sh", "#!/bin/sh\nread x < " + gate + "\n");
    chmod((s / "stuck.sh").c_str(), 0755);
    auto t = startWith(
        s, {"QUILLORY_PRINTER=|" + (s / "stuck.sh").string(), "QUILLORY_PRINTER_TIMEOUT_MS=1500"});
    ASSERT_TRUE(openBulletin(*t));
    const auto faultLine = [&] {
        const std::string row = t->row(bottomRow);
        return row.find("Printer not responding: write timed out") != std::string::npos &&
               row.find("Enter Retry  Esc Cancel") != std::string::npos;
    };

    // Esc on the "Printing..." line while the write waits.
    t->send(key::F3);
    ASSERT_TRUE(t->waitFor([&] { return printingLineShows(*t); })) << t->screen();
    t->send(key::Esc);
    ASSERT_TRUE(t->waitFor([&] { return statusLineShows(*t); })) << t->screen();
    t->send(key::Down);
    ASSERT_TRUE(t->waitFor([&] { return windowRow(*t, 0) == padCells("second line", 76); }))
        << t->screen();

    // Cancel on the fault line: once is enough.
    t->send(key::F3);
    ASSERT_TRUE(t->waitFor(faultLine)) << t->screen();
    expectCancelledAtOnce(*t, 1500);
    t->send(key::Up);
    ASSERT_TRUE(t->waitFor([&] { return windowRow(*t, 0) == padCells("first line", 76); }))
        << t->screen();
    expectAnswersKeys(*t);
    // Both commands end once the gate opens, and are reaped.
    openGate(gate);
    EXPECT_TRUE(t->waitFor([&] { return childrenOf(t->pid()).empty(); }))
        << "an ended command stays a zombie";
    quitNormally(*t);
}

// A device that says it takes data and then blocks the write (a terminal nobody reads here,
// as the parallel-port driver does): the write still ends at the time limit.
TEST(Printing, ADeviceThatBlocksTheWriteTimesOut)
{
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string device = ptsname(master);
    Scratch s;
    std::string text = "first line\nsecond line\n";
    for (int i = 0; i < 20000; ++i)
        text += "printed line " + std::to_string(i) + "\n";
    writeBulletin(s, text);
    auto t = startWith(s, {"QUILLORY_PRINTER=" + device, "QUILLORY_PRINTER_TIMEOUT_MS=500"});
    ASSERT_TRUE(openBulletin(*t));
    const auto faultLine = [&] {
        return t->row(bottomRow).find("Printer not responding: write timed out") !=
               std::string::npos;
    };
    t->send(key::F3);
    ASSERT_TRUE(t->waitFor(faultLine)) << t->screen();
    expectCancelledAtOnce(*t, 500);
    expectAnswersKeys(*t);
    quitNormally(*t);
    close(master);
}

std::string longText()
{
    std::string text = "first line\nsecond line\n";
    for (int i = 0; i < 20000; ++i)
        text += "printed line " + std::to_string(i) + "\n";  // far more than a pipe holds
    return text;
}

// A FIFO whose reader never reads stalls the copy: Esc at "Printer not responding" ends it
// at once. A reader that goes away breaks the pipe: one Esc there ends the copy too.
TEST(Printing, AStalledOrBrokenFifoNeedsOneEsc)
{
    Scratch s;
    writeBulletin(s, longText());
    const std::string fifo = (s / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    auto t = startWith(s, {"QUILLORY_PRINTER=" + fifo, "QUILLORY_PRINTER_TIMEOUT_MS=1000"});
    ASSERT_TRUE(openBulletin(*t));
    const auto lineSays = [&](const char* text) {
        return [&t, text] {
            const std::string row = t->row(bottomRow);
            return row.find(text) != std::string::npos &&
                   row.find("Enter Retry  Esc Cancel") != std::string::npos;
        };
    };

    t->send(key::F3);
    ASSERT_TRUE(t->waitFor(lineSays("Printer not responding: write timed out"))) << t->screen();
    expectCancelledAtOnce(*t, 1000);

    t->send(key::F3);
    t->waitStable();
    ::close(reader);
    ASSERT_TRUE(t->waitFor(lineSays("Printer write fault: Broken pipe"))) << t->screen();
    expectCancelledAtOnce(*t, 1000);
    expectAnswersKeys(*t);
    quitNormally(*t);
}

// F3 after the bulletin's file has gone tells why and writes nothing, not even an empty copy.
TEST(Printing, ABulletinThatIsGoneIsToldAndNothingIsWritten)
{
    Scratch s;
    writeBulletin(s);
    auto t = startWith(s, {"QUILLORY_PRINTER=copy.prn"});
    ASSERT_TRUE(openBulletin(*t));
    fs::remove(s / "B.TXT");
    expectToldUntilAKey(*t, "Cannot open B.TXT: No such file or directory");
    EXPECT_FALSE(fs::exists(s / "copy.prn"));
}

}  // namespace
}  // namespace e2e::hostile
