// Faults around the built program: signals at every level, a terminal that closes, a storm
// of resizes, and printers whose writes fail or block. The program must end (or go on) with
// the terminal in order every time.

#include "hostile_files.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <thread>

namespace e2e::hostile {
namespace {

constexpr int statusRow = 24;

enum class Level { Application, SelectBulletin, DisplayWindow, HelpBox };

const char* levelName(Level l)
{
    switch (l) {
    case Level::Application: return "Application";
    case Level::SelectBulletin: return "SelectBulletin";
    case Level::DisplayWindow: return "DisplayWindow";
    case Level::HelpBox: return "HelpBox";
    }
    return "?";
}

// A configuration of one bulletin, B.TXT, whose first line is "first line".
void writeBulletin(const Scratch& s, const std::string& text = "first line\nsecond line\n")
{
    s.write("QXDATA.DAT", entry("B.TXT", "The bulletin"));
    s.write("B.TXT", text);
}

// Brings the program from its start to the level; false when it did not get there.
bool reach(PtyTerminal& t, Level level)
{
    if (!t.waitFor("Select Bulletin"))
        return false;
    switch (level) {
    case Level::Application:
        t.send(key::Esc);
        return t.waitFor([&] { return !t.find("Select Bulletin"); });
    case Level::SelectBulletin: return t.waitStable();
    case Level::DisplayWindow: t.send(key::Enter); return t.waitFor("first line");
    case Level::HelpBox:
        // The bulletin's Help box, over the window over the dialog: the deepest nesting.
        t.send(key::Enter);
        if (!t.waitFor("first line"))
            return false;
        t.send(key::F1);
        return t.waitFor("Press F3 to print a copy of this bulletin.");
    }
    return false;
}

struct SignalCase {
    int sig;
    Level level;
    bool typed;  // sent as the terminal sends it (Ctrl-C), not by kill
};

std::ostream& operator<<(std::ostream& os, const SignalCase& c)
{
    return os << strsignal(c.sig) << (c.typed ? " typed" : "") << " at " << levelName(c.level);
}

class SignalAtLevel : public ::testing::TestWithParam<SignalCase> {};

// The guards restore the terminal, then let the signal end the program as it would by default,
// so that a shell sees the real cause.
TEST_P(SignalAtLevel, EndsTheProgramWithTheTerminalRestored)
{
    const SignalCase& c = GetParam();
    Scratch s;
    writeBulletin(s);
    auto t = startQuillory(s);
    ASSERT_TRUE(reach(*t, c.level)) << t->screen();
    expectModesHeld(*t);

    if (c.typed)
        t->send("\x03");
    else
        t->sendSignal(c.sig);
    ProcessEnd end = t->waitExit();
    EXPECT_TRUE(end.killedBy(c.sig)) << end;
    EXPECT_TRUE(t->restored()) << t->terminalState();
}

std::vector<SignalCase> signalCases()
{
    std::vector<SignalCase> out;
    for (Level l :
         {Level::Application, Level::SelectBulletin, Level::DisplayWindow, Level::HelpBox}) {
        for (int sig : {SIGTERM, SIGHUP, SIGINT})
            out.push_back({sig, l, false});
        out.push_back({SIGINT, l, true});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Faults, SignalAtLevel, ::testing::ValuesIn(signalCases()),
                         [](const ::testing::TestParamInfo<SignalCase>& p) {
                             std::string sig = p.param.sig == SIGTERM  ? "SIGTERM"
                                               : p.param.sig == SIGHUP ? "SIGHUP"
                                                                       : "SIGINT";
                             return sig + (p.param.typed ? "Typed" : "") + "_" +
                                    levelName(p.param.level);
                         });

// CPU time, user and system, of the children this process has reaped so far.
long long reapedChildrenCpuMs()
{
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    auto ms = [](const timeval& tv) { return tv.tv_sec * 1000LL + tv.tv_usec / 1000; };
    return ms(r.ru_utime) + ms(r.ru_stime);
}

struct HangupCase {
    const char* name;
    // The program as the terminal's controlling process gets SIGHUP; below a session leader
    // that ignores SIGHUP it only finds its input closed.
    bool outsideSession;
    bool atPrinterFault;  // the hangup comes while the printer's fault line waits for a key
};

std::ostream& operator<<(std::ostream& os, const HangupCase& c) { return os << c.name; }

class TerminalHangup : public ::testing::TestWithParam<HangupCase> {};

TEST_P(TerminalHangup, EndsTheProcessAtOnceWithoutSpinning)
{
    const HangupCase& c = GetParam();
    Scratch s;
    writeBulletin(s);
    PtyOptions options;
    options.workDir = s.path();
    options.env = {today, "QUILLORY_PRINTER=/dev/full"};
    std::vector<std::string> argv{QUILLORY_BINARY};
    if (c.outsideSession)
        argv = {"sh", "-c", "trap '' HUP; \"$0\"; exit $?", QUILLORY_BINARY};
    PtyTerminal t(argv, options);
    ASSERT_TRUE(reach(t, Level::DisplayWindow)) << t.screen();
    if (c.atPrinterFault) {
        t.send(key::F3);
        ASSERT_TRUE(t.waitFor("Printer write fault")) << t.screen();
    }

    const long long cpuBefore = reapedChildrenCpuMs();
    t.hangUp();
    ProcessEnd end = t.waitExit(1000);
    ASSERT_TRUE(end.ended) << "still running a second after the hangup";
    if (c.outsideSession)
        EXPECT_TRUE(end.exitedWith(129)) << end;  // the event loop's end for a closed terminal
    else
        EXPECT_TRUE(end.killedBy(SIGHUP)) << end;
    // The whole run, start-up included: a program that spun after the hangup would have used
    // most of that second.
    EXPECT_LT(reapedChildrenCpuMs() - cpuBefore, 400) << "CPU time in ms";
}

const HangupCase hangupCases[] = {
    {"ControllingProcess", false, false},
    {"ControllingProcessAtPrinterFault", false, true},
    {"OutsideTheSession", true, false},
    {"OutsideTheSessionAtPrinterFault", true, true},
};

INSTANTIATE_TEST_SUITE_P(Faults, TerminalHangup, ::testing::ValuesIn(hangupCases),
                         [](const ::testing::TestParamInfo<HangupCase>& p) {
                             return std::string(p.param.name);
                         });

std::vector<Cell> cells(const PtyTerminal& t)
{
    std::vector<Cell> out;
    for (int y = 0; y < t.rows(); ++y)
        for (int x = 0; x < t.cols(); ++x)
            out.push_back(t.cell(x, y));
    return out;
}

TEST(Faults, ResizeStormLeavesTheScreenAsItWas)
{
    Scratch s;
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "line " + std::to_string(i) + " " +
                std::string(static_cast<std::size_t>(i * 3), '*') + "\n";
    s.write("QXDATA.DAT", entry("B.TXT", "Resized"));
    s.write("B.TXT", text);
    auto t = startQuillory(s);
    ASSERT_TRUE(t->waitFor("Select Bulletin")) << t->screen();
    t->send(key::Enter);
    ASSERT_TRUE(t->waitFor("line 17")) << t->screen();
    t->send(key::Down);  // scrolled by one, so that the position must survive too
    ASSERT_TRUE(t->waitFor("line 18")) << t->screen();
    t->waitStable();
    const std::string before = t->screen();
    const std::vector<Cell> beforeCells = cells(*t);

    std::mt19937 random(8);
    std::uniform_int_distribution<int> cols(20, 250), rows(5, 80);
    for (int i = 0; i < 100; ++i) {
        t->resize(cols(random), rows(random));
        t->pump(2);
    }
    t->resize(80, 25);
    t->waitStable(300);
    // Whatever is still in flight from the storm has been painted over by now.
    ASSERT_TRUE(t->waitFor([&] { return t->screen() == before; }, 3000)) << "before:\n"
                                                                         << before << "\nafter:\n"
                                                                         << t->screen();
    EXPECT_TRUE(cells(*t) == beforeCells) << "the colours differ";
    expectModesHeld(*t);
    expectAnswersKeys(*t);
    t->send(key::Down);
    EXPECT_TRUE(t->waitFor("line 19")) << t->screen();
    quitNormally(*t);
}

// Shrunk below the Select Bulletin dialog and grown back, the terminal shows the list as it
// was, every cell and colour; while the terminal is small the dialog is cut off, not shrunk.
TEST(Faults, ShrinkingBelowTheListAndBackLeavesItAsItWas)
{
    Scratch s;
    std::string config;
    for (int i = 1; i <= 12; ++i)
        config += entry("B.TXT", "Bulletin number " + std::to_string(i));
    s.write("QXDATA.DAT", config);
    s.write("B.TXT", "text\n");
    auto t = startQuillory(s);
    ASSERT_TRUE(t->waitFor("Select Bulletin")) << t->screen();
    t->send(key::Down);
    t->waitStable();
    const std::string before = t->screen();
    const std::vector<Cell> beforeCells = cells(*t);

    struct Small {
        int cols, rows;
    };
    for (Small small : {Small{40, 12}, Small{64, 25}, Small{10, 4}, Small{1, 1}}) {
        SCOPED_TRACE(testing::Message() << "via " << small.cols << " x " << small.rows);
        t->resize(small.cols, small.rows);
        if (small.cols == 40) {
            // The dialog at the desktop's top-left, its right part and last row cut off: the
            // ninth entry on the desktop's last row, no bottom border.
            EXPECT_TRUE(t->waitFor([&] { return t->text(0, 10, 20) == "║ Bulletin number 9 "; }))
                << t->screen();
            EXPECT_EQ(t->text(0, 1, 5), "╔═[■]");
        }
        t->waitStable();
        t->resize(80, 25);
        ASSERT_TRUE(t->waitFor([&] { return t->screen() == before; }, 3000))
            << "before:\n"
            << before << "\nafter:\n"
            << t->screen();
        EXPECT_TRUE(cells(*t) == beforeCells) << "the colours differ";
    }
    expectModesHeld(*t);
    quitNormally(*t);
}

// The bottom row while the printer's fault line waits, and after it has been answered.
bool faultLineShows(const PtyTerminal& t, const std::string& fault)
{
    const std::string row = t.row(statusRow);
    return row.find(fault) != std::string::npos &&
           row.find("Enter Retry  Esc Cancel") != std::string::npos;
}
bool statusLineShows(const PtyTerminal& t) { return t.row(statusRow).find("Alt-X Quit") == 1; }

TEST(Faults, PrinterWhoseWritesFailIsReportedAndGivenUp)
{
    Scratch s;
    writeBulletin(s);
    auto t = startQuillory(s, {"QUILLORY_PRINTER=/dev/full"});
    ASSERT_TRUE(reach(*t, Level::DisplayWindow)) << t->screen();
    const std::string fault = "Printer write fault: No space left on device";

    t->send(key::F3);
    ASSERT_TRUE(t->waitFor([&] { return faultLineShows(*t, fault); })) << t->screen();
    // Enter tries the write again, which fails again.
    t->send(key::Enter);
    t->waitStable();
    EXPECT_TRUE(faultLineShows(*t, fault)) << t->screen();
    expectModesHeld(*t);
    t->send(key::Esc);
    ASSERT_TRUE(t->waitFor([&] { return statusLineShows(*t); })) << t->screen();
    EXPECT_TRUE(t->find("Bulletin Display")) << t->screen();
    EXPECT_EQ(windowRow(*t, 0), padCells("first line", 76)) << t->screen();
    expectAnswersKeys(*t);
    quitNormally(*t);
}

// A FIFO standing in for the printer, whose reader this test holds open.
class BlockedPrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        fifo_ = (scratch_ / "LPT.FIFO").string();
        ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
        reader_ = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader_, 0);
        for (int i = 0; i < 20000; ++i)
            text_ += "printed line " + std::to_string(i) + "\n";  // far more than a pipe holds
        writeBulletin(scratch_, "first line\n" + text_);
        t_ = startQuillory(scratch_,
                           {"QUILLORY_PRINTER=" + fifo_, "QUILLORY_PRINTER_TIMEOUT_MS=500"});
        ASSERT_TRUE(reach(*t_, Level::DisplayWindow)) << t_->screen();
    }
    void TearDown() override
    {
        if (reader_ >= 0)
            ::close(reader_);
    }

    bool notResponding() const
    {
        return faultLineShows(*t_, "Printer not responding: write timed out");
    }

    Scratch scratch_;
    std::string fifo_;
    int reader_ = -1;
    std::string text_;
    std::unique_ptr<PtyTerminal> t_;
};

TEST_F(BlockedPrinter, IsReportedWaitedForAgainAndGivenUp)
{
    PtyTerminal& t = *t_;
    t.send(key::F3);
    ASSERT_TRUE(t.waitFor([&] { return notResponding(); })) << t.screen();
    expectModesHeld(t);

    // Enter waits again: the line goes while the program waits (the status line or, after
    // a second, the line that says it prints), then comes back.
    t.send(key::Enter);
    ASSERT_TRUE(t.waitFor([&] { return !notResponding(); })) << t.screen();
    ASSERT_TRUE(t.waitFor([&] { return notResponding(); })) << t.screen();

    // Esc gives the copy up at once: nothing more is tried, the line does not come back.
    t.send(key::Esc);
    ASSERT_TRUE(t.waitFor([&] { return statusLineShows(t); })) << t.screen();
    EXPECT_FALSE(t.waitFor([&] { return !statusLineShows(t); }, 1500)) << t.screen();
    EXPECT_EQ(windowRow(t, 0), padCells("first line", 76)) << t.screen();
    expectAnswersKeys(t);
    quitNormally(t);
}

TEST_F(BlockedPrinter, RetriedOnceTheReaderIsBackGetsTheWholeCopy)
{
    PtyTerminal& t = *t_;
    t.send(key::F3);
    ASSERT_TRUE(t.waitFor([&] { return notResponding(); })) << t.screen();

    // The reader comes back and takes everything until the program closes the FIFO.
    std::string got;
    std::thread drain([&] {
        char buf[65536];
        for (;;) {
            pollfd p{reader_, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0)
                return;  // nothing for 10 s: the test fails below
            ssize_t n = read(reader_, buf, sizeof buf);
            if (n > 0)
                got.append(buf, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EAGAIN)
                return;
        }
    });
    t.send(key::Enter);
    drain.join();
    ASSERT_TRUE(t.waitFor([&] { return statusLineShows(t); })) << t.screen();

    std::string want;
    for (char c : "first line\n" + text_) {
        if (c == '\n')
            want += '\r';
        want += c;
    }
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want) << "the copy differs";
    expectAnswersKeys(t);
    quitNormally(t);
}

}  // namespace
}  // namespace e2e::hostile
