// What reaches the printer when a bulletin is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "reader/bulletin_state.h"
#include "reader/text_store.h"
#include "support/scoped_settings.h"
#include "support/scratch_dir.h"

namespace {

// A bulletin read from the file `name`, as its window hands it to printing.
BulletinText bulletinFrom(const char* name) { return BulletinText{name, name, {}, {}, {}, {}}; }

struct PrintCase {
    const char* name;
    std::string file;
    std::string printed;
};

TEST(Print, BytesThatReachThePrinter)
{
    std::string many;
    for (int i = 0; i < 1200; ++i)
        many += std::string(200, static_cast<char>('a' + i % 26)) + "\n";
    std::string manyPrinted;
    for (int i = 0; i < 1200; ++i)
        manyPrinted += std::string(200, static_cast<char>('a' + i % 26)) + "\r\n";
    const PrintCase cases[] = {
        {"LF becomes CR LF", "a\nb\n", "a\r\nb\r\n"},
        {"CR LF stays CR LF", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"a lone CR is dropped", "over\rprint\n", "overprint\r\n"},
        {"Ctrl-Z ends the input",
         "before\x1a"
         "after\n",
         "before"},
        {"tab, form feed and high bytes pass", "\t\f\x80\xb3\xfe\xff end",
         "\t\f\x80\xb3\xfe\xff end"},
        {"empty file", "", ""},
        {"more than 1000 lines of more than 132 characters, whole", many, manyPrinted},
    };
    for (const PrintCase& c : cases) {
        ScratchDir dir;
        dir.write("b.txt", c.file);
        ScopedSettings printer = printingTo(dir.path() + "/printer.out");
        const BulletinText bulletin = bulletinFrom("b.txt");
        EXPECT_EQ(printFile(bulletin), 0);
        EXPECT_EQ(dir.read("printer.out"), c.printed) << c.name;
    }
}

TEST(Print, TwiceGivesTwoCopiesBackToBackAndTheFileAsItIsNow)
{
    ScratchDir dir;
    dir.write("b.txt", "one\n");
    ScopedSettings printer = printingTo(dir.path() + "/printer.out");
    const BulletinText bulletin = bulletinFrom("b.txt");
    printFile(bulletin);
    dir.write("b.txt", "two\n");  // changed on disk after it was shown
    printFile(bulletin);
    EXPECT_EQ(dir.read("printer.out"), "one\r\ntwo\r\n");
}

TEST(Print, ThroughACommandWithoutAShell)
{
    ScratchDir dir;
    dir.write("b.txt", "x\ny\n");
    // Shell syntax in the setting is passed to the program as it stands, never interpreted.
    ScopedSettings printer = printingTo("|dd of=" + dir.path() + "/piped.out status=none");
    const BulletinText bulletin = bulletinFrom("b.txt");
    printFile(bulletin);
    EXPECT_EQ(dir.read("piped.out"), "x\r\ny\r\n");
}

TEST(Print, AnUnopenablePrinterReadsNothing)
{
    ScratchDir dir;
    ScopedSettings nowhere = printingTo(dir.path() + "/missing/dir/printer.out");
    dir.write("b.txt", "data\n");
    EXPECT_EQ(printFile(bulletinFrom("b.txt")), 0);
    EXPECT_FALSE(std::ifstream(dir.path() + "/LPT1").good()) << "no LPT1 file is ever made";
}

}  // namespace

#include "framework/keys.h"
#include "support/headless_app.h"
#include "support/screen_text.h"

namespace {

TEST(Print, AFailingPrinterAsksOnTheBottomLineAndEnterRetriesEscGivesUp)
{
    ScratchDir dir;
    HeadlessApp h;
    dir.write("b.txt", "short\n");
    ScopedSettings printer =
        printingTo("/dev/full");  // every write fails with "No space left on device"
    const BulletinText bulletin = bulletinFrom("b.txt");
    int asked = 0;
    auto bottomLine = [&asked](const platform::HeadlessDriver& d) {
        ++asked;
        std::string row = utf8Row(d, 24);
        EXPECT_NE(row.find("No space left on device"), std::string::npos) << row;
        EXPECT_NE(row.find("Enter Retry  Esc Cancel"), std::string::npos) << row;
        EXPECT_EQ(d.attr(static_cast<int>(row.find("Enter")), 24), 0x4E)
            << "the keys are highlighted";
    };
    h.driver().check(bottomLine).key(kbEnter).check(bottomLine).key(kbEsc);
    EXPECT_EQ(printFile(bulletin), 0);
    EXPECT_EQ(asked, 2) << "Enter retried the write once; Esc gave it up";
    EXPECT_FALSE(h.driver().exhausted());
    // The bottom row is the status line again once the copy has ended.
    TProgram::application->paintScreen();
    EXPECT_EQ(utf8Row(h.driver(), 24).find("Retry"), std::string::npos);
}

}  // namespace

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// F3 shows the message on the bottom row, in white on red, until a key; the rows above it
// stay as they were, and after the key the whole screen.
void expectToldUntilAKey(HeadlessApp& h, const BulletinText& bulletin, const std::string& message)
{
    TProgram::application->paintScreen();
    const platform::ScreenBuffer before = h.driver().screen();
    bool shown = false;
    h.driver()
        .check([&](const platform::HeadlessDriver& drv) {
            shown = true;
            std::string row = " " + message;
            // 80 cells: a character's continuation bytes take none.
            row.resize(80 + static_cast<std::size_t>(std::count_if(
                                row.begin(), row.end(), [](char c) { return (c & 0xC0) == 0x80; })),
                       ' ');
            EXPECT_EQ(utf8Row(drv, 24), row);
            EXPECT_EQ(drv.attr(1, 24), 0x4F);
            for (int y = 0; y < 24; ++y)
                EXPECT_EQ(drv.row(y), before.rowText(y)) << "row " << y;
        })
        .key('x');
    EXPECT_EQ(printFile(bulletin), 0);
    EXPECT_TRUE(shown) << message;
    EXPECT_EQ(h.driver().stepsLeft(), 0u) << message;
    EXPECT_TRUE(h.driver().screen() == before) << message << "\n" << screenDump(h.driver());
}

// Every printer that cannot be used is told on the bottom row; a key clears it and leaves the
// screen as it was, and nothing is printed.
TEST(Print, APrinterThatCannotBeUsedIsToldOnTheBottomRowUntilAKey)
{
    ScratchDir dir;
    HeadlessApp h;
    dir.write("b.txt", "short\n");
    std::filesystem::create_directories(dir.path() + "/empty");
    ::link((dir.path() + "/b.txt").c_str(), (dir.path() + "/hard.txt").c_str());
    ::symlink((dir.path() + "/b.txt").c_str(), (dir.path() + "/soft.txt").c_str());
    ::mkfifo((dir.path() + "/fifo").c_str(), 0600);
    const std::string d = dir.path();
    struct Case {
        std::string printer;
        std::string message;
    } cases[] = {
        {"", "No printer: set QUILLORY_PRINTER"},
        {d + "/x/y", "Cannot open printer " + d + "/x/y: No such file or directory"},
        {d + "/fifo", "Cannot open printer " + d + "/fifo: no program is reading it"},
        {"|/no/such/prog", "Cannot start printer command /no/such/prog: No such file or directory"},
        {"|false", "Printer command false failed: exit status 1"},
        {"b.txt", "Cannot print a file onto itself: b.txt"},
        // Wider than the row: the middle goes, the reason stays.
        {"a-very-long-folder-name-for-the-printer/and-another-one/printer.out",
         "Cannot open printer a-very-long-folde...printer.out: No such file or directory"},
        {d + "/hard.txt", "Cannot print a file onto itself: " + d + "/hard.txt"},
        {d + "/soft.txt", "Cannot print a file onto itself: " + d + "/soft.txt"},
    };
    const BulletinText bulletin = bulletinFrom("b.txt");
    for (const Case& c : cases) {
        ScopedSettings settings([&](platform::Settings& s) {
            s.printer = c.printer;
            s.printerDevice = d + "/no-lp0";
            s.searchPath = c.printer == "|false" ? "/usr/bin:/bin" : d + "/empty";
        });
        expectToldUntilAKey(h, bulletin, c.message);
        EXPECT_EQ(dir.read("b.txt"), "short\n") << c.printer;
    }
    EXPECT_FALSE(h.driver().exhausted());
}

// A bulletin whose file has gone since it was shown, or cannot be read now, is told with
// the reason, and nothing reaches the printer: not even an empty copy.
TEST(Print, ABulletinThatIsGoneIsToldAndNothingIsPrinted)
{
    ScratchDir dir;
    HeadlessApp h;
    ScopedSettings printer = printingTo(dir.path() + "/printer.out");
    struct Case {
        const char* how;
        std::function<void(const std::string& path)> spoil;
        std::string message;
        std::string name = "BULL01.TXT";
        platform::Charset names = platform::Charset::Cp437;  // the configuration's
    } cases[] = {
        {"removed", [](const std::string& path) { std::filesystem::remove(path); },
         "Cannot open BULL01.TXT: No such file or directory"},
        {"a folder now",
         [](const std::string& path) {
             std::filesystem::remove(path);
             std::filesystem::create_directory(path);
         },
         "Cannot open BULL01.TXT: Is a directory"},
        // Root reads whatever the mode says.
        {"unreadable", [](const std::string& path) { ::chmod(path.c_str(), 0); },
         ::geteuid() == 0 ? "" : "Cannot open BULL01.TXT: Permission denied"},
        // The name shows in the configuration's character set, as the error box shows it.
        {"removed, named in UTF-8", [](const std::string& path) { std::filesystem::remove(path); },
         "Cannot open CAF\u00c9.TXT: No such file or directory", "CAF\u00c9.TXT",
         platform::Charset::Utf8},
    };
    for (const Case& c : cases) {
        BulletinText bulletin = bulletinFrom(c.name.c_str());
        bulletin.nameStyle.charset = c.names;
        const std::string path = dir.path() + "/" + c.name;
        std::filesystem::remove_all(path);
        dir.write(c.name, "text\n");
        c.spoil(path);
        if (c.message.empty())
            continue;
        expectToldUntilAKey(h, bulletin, c.message);
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/printer.out")) << c.how;
    }
    EXPECT_FALSE(h.driver().exhausted());
}

// A message cut to the row's width is cut again for the width the terminal has after it
// changes size: narrower, the reason still ends the row; back at a size, the row it had.
TEST(Print, AShortenedMessageFollowsTheTerminalsWidth)
{
    ScratchDir dir;
    HeadlessApp h;
    dir.write("b.txt", "short\n");
    ScopedSettings settings([&](platform::Settings& s) {
        s.printer = "a-very-long-folder-name-for-the-printer/and-another-one/printer.out";
        s.searchPath = dir.path();
    });
    const BulletinText bulletin = bulletinFrom("b.txt");
    const struct {
        int width;
        std::string row;
    } sizes[] = {
        {80, " Cannot open printer a-very-long-folde...printer.out: No such file or directory "},
        {40, " Cannot open print... file or directory"},
        {80, " Cannot open printer a-very-long-folde...printer.out: No such file or directory "},
    };
    int shown = 0;
    for (const auto& s : sizes) {
        std::string row = s.row;
        row.resize(static_cast<std::size_t>(s.width), ' ');
        h.driver().resize(s.width, 25).check([&shown, row](const platform::HeadlessDriver& d) {
            ++shown;
            EXPECT_EQ(utf8Row(d, 24), row);
        });
    }
    h.driver().key('x');
    EXPECT_EQ(printFile(bulletin), 0);
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(h.driver().stepsLeft(), 0u);
}

// Wide characters take two cells: a message cut to the row's width is cut by its cells, so
// that its end, the reason, still shows.
TEST(Print, AShortenedMessageOfWideCharactersKeepsItsEnd)
{
    ScratchDir dir;
    HeadlessApp h;
    dir.write("b.txt", "short\n");
    ScopedSettings settings([&](platform::Settings& s) {
        s.printer = "印刷機/印刷機/印刷機/印刷機/"
                    "印刷機/印刷機/印刷機/印刷機/"
                    "印刷機.prn";
        s.searchPath = dir.path();
    });
    const BulletinText bulletin = bulletinFrom("b.txt");
    bool shown = false;
    h.driver()
        .check([&shown](const platform::HeadlessDriver& d) {
            shown = true;
            // 1 blank, 36 cells of the start, "...", the last 38 cells, 2 blanks.
            EXPECT_EQ(glyphText(d, 0, 24, 80), " Cannot open printer 印刷機/印刷機/印"
                                               ".../印刷機.prn: No such file or directory  ");
        })
        .key('x');
    EXPECT_EQ(printFile(bulletin), 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(h.driver().stepsLeft(), 0u);
}

// The bottom row while a long print runs.
void expectPrintingLine(const platform::HeadlessDriver& d)
{
    std::string row = " Printing... Esc Cancel";
    row.resize(80, ' ');
    EXPECT_EQ(utf8Row(d, 24), row);
    EXPECT_EQ(d.attr(13, 24), 0x74) << "the key is highlighted";
}

// A printer command that takes long to finish its job: after about a second the bottom row
// says so, and Esc leaves the command to end by itself.
TEST(Print, ALongJobShowsThatItPrintsAndEscStopsWaitingForTheCommand)
{
    ScratchDir dir;
    HeadlessApp h;
    dir.write("b.txt", "short\n");
    dir.write("slow", "#!/bin/sh\nsleep 30\n");
    chmod((dir.path() + "/slow").c_str(), 0755);
    ScopedSettings printer = printingTo("|" + dir.path() + "/slow");
    const BulletinText bulletin = bulletinFrom("b.txt");
    TProgram::application->paintScreen();
    const platform::ScreenBuffer before = h.driver().screen();
    bool shown = false;
    h.driver()
        .check([&](const platform::HeadlessDriver& d) {
            shown = true;
            expectPrintingLine(d);
        })
        .key(kbEsc);
    EXPECT_EQ(printFile(bulletin), 0);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(h.driver().exhausted());
    EXPECT_TRUE(h.driver().screen() == before) << "the line goes when printing ends\n"
                                               << screenDump(h.driver());
}

// A bulletin that never ends (a FIFO whose writer goes on): Esc stops the copy.
TEST(Print, ASourceThatNeverEndsIsStoppedWithEsc)
{
    ScratchDir dir;
    HeadlessApp h;
    const std::string fifo = dir.path() + "/feed";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> stop{false}, opened{false};
    std::thread writer([&] {
        int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        opened = true;
        while (fd >= 0 && !stop) {
            if (::write(fd, "more\n", 5) != 5)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (fd >= 0)
            ::close(fd);
    });
    // The writer's open waits for a reader; the print must not begin before the writer is
    // there, or it would read an empty FIFO.
    int holder = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ScopedSettings printer = printingTo(dir.path() + "/printer.out");
    const BulletinText bulletin = bulletinFrom("feed");
    bool shown = false;
    h.driver()
        .check([&](const platform::HeadlessDriver& d) {
            shown = true;
            expectPrintingLine(d);
            stop = true;
            writer.join();
        })
        .key(kbEsc);
    while (!opened)
        std::this_thread::yield();
    EXPECT_EQ(printFile(bulletin), 0);
    if (writer.joinable()) {
        stop = true;
        writer.join();
    }
    ::close(holder);
    EXPECT_TRUE(shown);
    const std::string printed = dir.read("printer.out");
    EXPECT_GT(printed.size(), 0u);
    EXPECT_EQ(printed.substr(0, 12), "more\r\nmore\r\n");
}

// The title that names a print job in the spooler's queue: the list's title in UTF-8, with
// no control character, whatever the configuration's character set.
TEST(Print, JobTitleIsTheListsTitleInUtf8WithoutControls)
{
    using platform::Charset;
    const struct {
        const char* title;
        Charset charset;
        const char* expected;
    } cases[] = {
        {"Staff car park", Charset::Cp437, "Staff car park"},
        {"Caf\x82 menu \xAE"
         "1\xAF",
         Charset::Cp437, "Caf\u00e9 menu \u00ab1\u00bb"},
        {"  Tabs\there\x1b[2J ", Charset::Cp437, "Tabs here [2J"},
        {"Caf\xC3\xA9 \xE2\x80\x94 \xC2\xA3"
         "1",
         Charset::Utf8, "Caf\u00e9 \u2014 \u00a31"},
        {"Bad \xFF byte\xE2\x80\x8B", Charset::Utf8, "Bad \ufffd byte"},
        {"\x80 caf\xE9\x9B", Charset::Latin1, "\u20ac caf\u00e9\u203a"},
        {"\x1b\x07\t", Charset::Cp437, ""},
        {"", Charset::Utf8, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printJobTitle(c.title, c.charset), c.expected) << c.title;
}

}  // namespace
