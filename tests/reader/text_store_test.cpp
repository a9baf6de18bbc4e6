// Reading a bulletin for its display window: the line rule, and the file error box.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/keys.h"
#include "reader/bulletin_dialog.h"
#include "reader/bulletin_reader.h"
#include "reader/reading_session.h"
#include "reader/text_store.h"
#include "support/headless_app.h"
#include "support/scoped_settings.h"
#include "support/scratch_dir.h"
#include "support/screen_text.h"

namespace {

std::vector<std::string> asStrings(const BulletinLines& lines)
{
    std::vector<std::string> strings;
    for (std::string_view line : lines)
        strings.emplace_back(line);
    return strings;
}

// A Select Bulletin dialog over an empty configuration, to call readFile on.
struct Loader {
    Loader()
    {
        dir.write("QXDATA.DAT", "");
        dialog = new TBulletinDialog("QXDATA.DAT", session);
    }
    ~Loader() { destroy(dialog); }
    std::vector<std::string> load(const std::string& bytes)
    {
        dir.write("b.txt", bytes);
        return asStrings(dialog->readFile("b.txt").lines);
    }
    ScratchDir dir;
    HeadlessApp app;
    ReadingSession session;
    TBulletinDialog* dialog;
};

std::string chars(std::size_t n, char c = 'x') { return std::string(n, c); }

// One file, given by its exact bytes, and the entries that loading it must leave in the store.
struct LineCase {
    const char* name;
    std::string file;
    std::vector<std::string> entries;
};

TEST(TextStore, LineRule)
{
    std::string lines1005;
    std::vector<std::string> first1000;
    for (int i = 0; i < 1005; ++i) {
        lines1005 += "line " + std::to_string(i) + "\n";
        if (i < 1000)
            first1000.push_back("line " + std::to_string(i));
    }
    const LineCase cases[] = {
        {"empty file", "", {}},
        {"CR LF lines with an empty one", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"last line without LF", "one\nlast", {"one", "last"}},
        {"final LF gives no extra entry", "x\n", {"x"}},
        {"131 characters", chars(131) + "\n", {chars(131)}},
        {"132 characters: the LF is an entry of its own", chars(132) + "\n", {chars(132), ""}},
        {"133 characters", chars(132) + "c\n", {chars(132), "c"}},
        {"300 characters", chars(300) + "\n", {chars(132), chars(132), chars(36)}},
        {"Ctrl-Z ends the text",
         "ab\nc\x1a"
         "d\nnever\n",
         {"ab", "c"}},
        {"NUL ends an entry's text", std::string("a\0b\nc\n", 6), {"a", "c"}},
        {"a lone CR is dropped", "a\rb\n", {"ab"}},
        {"control bytes and 0xFF are data", "\x1b]0;title\x07\xff\n", {"\x1b]0;title\x07\xff"}},
        {"1005 lines: the first 1000", lines1005, first1000},
    };
    for (const LineCase& c : cases) {
        Loader l;
        EXPECT_EQ(l.load(c.file), c.entries) << c.name;
        // The reader alone gives the same lines.
        const BulletinRead read = readBulletin("b.txt", maxBulletinLines);
        EXPECT_FALSE(read.fault) << c.name;
        EXPECT_EQ(asStrings(read.lines), c.entries) << c.name;
    }
}

TEST(BulletinReader, StopsAtTheRoomLeftAndReportsAFailedOpenAsAValue)
{
    ScratchDir dir;
    dir.write("b.txt", "1\n2\n3\n");
    EXPECT_EQ(asStrings(readBulletin("b.txt", 2).lines), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(readBulletin("b.txt", 0).lines.empty());

    std::filesystem::create_directory("adir");
    const struct {
        const char* name;
        int errorNumber;
    } faults[] = {{"gone.txt", ENOENT}, {"adir", EISDIR}};
    for (const auto& f : faults) {
        const BulletinRead read = readBulletin(f.name, maxBulletinLines);
        ASSERT_TRUE(read.fault) << f.name;
        EXPECT_EQ(read.fault->errorNumber, f.errorNumber) << f.name;
        EXPECT_TRUE(read.lines.empty()) << f.name;
    }
}

TEST(BulletinReader, Utf8LinesCountCharactersAndAreNeverCutInsideOne)
{
    const std::string e = "\xC3\xA9";         // é, two bytes
    const std::string wide = "\xE6\x97\xA5";  // one character, two cells
    const std::string mark = "\xCC\x81";      // a combining acute accent
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> lines;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"131 two-byte characters", times(e, 131) + "\n", {times(e, 131)}},
        {"132: the line feed is a line of its own", times(e, 132) + "\n", {times(e, 132), ""}},
        {"133 wide characters", times(wide, 133) + "\n", {times(wide, 132), wide}},
        {"a four-byte one as the 132nd", times("a", 131) + "\xF0\x9F\x98\x80" "b\n",
         {times("a", 131) + "\xF0\x9F\x98\x80", "b"}},
        {"marks after the 132nd stay with it", times("a", 132) + mark + mark + "b\n",
         {times("a", 132) + mark + mark, "b"}},
        {"marks do not count", times("e" + mark, 132) + "\n", {times("e" + mark, 132), ""}},
        {"more than 16 marks in a row count", "e" + times(mark, 16 + 131) + "x\n",
         {"e" + times(mark, 16 + 131), "x"}},
        {"a sequence cut short at the line end", "ab\xE2\x82\nc\n", {"ab\xE2\x82", "c"}},
        {"a sequence cut short at the 132nd", times("a", 131) + "\xE2\x82" "b\n",
         {times("a", 131) + "\xE2", "\x82" "b"}},
        {"invalid bytes count one each", times("\xFF", 133) + "\n", {times("\xFF", 132), "\xFF"}},
        {"an overlong form is three characters", times("a", 130) + "\xE0\x80\xAF\n",
         {times("a", 130) + "\xE0\x80", "\xAF"}},
        {"CR LF and Ctrl-Z as ever", "caf" + e + "\r\nx\x1a" "y", {"caf" + e, "x"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("b.txt", c.file);
        const BulletinRead read = readBulletin("b.txt", maxBulletinLines, platform::Charset::Utf8);
        EXPECT_EQ(read.charset, platform::Charset::Utf8) << c.name;
        EXPECT_EQ(asStrings(read.lines), c.lines) << c.name;
    }
}

TEST(BulletinReader, AutoDecidesPerFile)
{
    ScratchDir dir;
    dir.write("utf8.txt", std::string(200, 'a') + "caf\xC3\xA9\n");
    dir.write("latin1.txt", "caf\xE9\n");
    dir.write("ascii.txt", "plain\n");
    dir.write("broken.txt", "caf\xC3\xA9 \xFF\n");
    EXPECT_EQ(readBulletin("utf8.txt", 10, platform::Charset::Auto).charset,
              platform::Charset::Utf8);
    EXPECT_EQ(readBulletin("latin1.txt", 10, platform::Charset::Auto).charset,
              platform::Charset::Cp437);
    EXPECT_EQ(readBulletin("ascii.txt", 10, platform::Charset::Auto).charset,
              platform::Charset::Cp437);
    EXPECT_EQ(readBulletin("broken.txt", 10, platform::Charset::Auto).charset,
              platform::Charset::Cp437);
    // Latin-1 lines are the file's bytes, as in code page 437.
    EXPECT_EQ(asStrings(readBulletin("latin1.txt", 10, platform::Charset::Latin1).lines),
              (std::vector<std::string>{"caf\xE9"}));
}

TEST(TextStore, ASecondSmallerBulletinShowsOnlyItsOwnLines)
{
    Loader l;
    l.load("1\n2\n3\n4\n5\n");
    EXPECT_EQ(l.load("a\nb\n"), (std::vector<std::string>{"a", "b"}));
}

TEST(TextStore, TheTextKnowsItsFileAndStyle)
{
    Loader l;
    l.dir.write("b.txt", "abc\n\n");
    ScopedSettings tabs([](platform::Settings& s) { s.tabs = 8; });
    const BulletinText text = l.dialog->readFile("b.txt");
    EXPECT_EQ(text.fileName, "b.txt");
    EXPECT_EQ(asStrings(text.lines), (std::vector<std::string>{"abc", ""}));
    EXPECT_EQ(text.style.tabs, 8);
    EXPECT_EQ(text.style.charset, platform::Charset::Cp437);
}

// The script is set up before the box opens, because showFileError does not return until the box
// is closed. The check runs when the box waits for input and is therefore on the screen; Esc then
// closes it.
TEST(FileErrorBox, Layout)
{
    Loader l;  // provides the application and a real dialog
    // Desktop (5,6)-(75,19) is screen columns 5..74 and rows 7..19.
    l.app.driver()
        .check([](const platform::HeadlessDriver& drv) {
            // The right and bottom edges are excluded, which gives 70 columns and 13 rows.
            EXPECT_EQ(picture(drv, TRect(5, 7, 75, 20)), R"(
╔═[■]══════════════════════ -- ERROR!! -- ═══════════════════════════╗
║                                                                    ║
║ An error has occured.                                              ║
║ Please note the following:                                         ║
║                                                                    ║
║ Error No: 2                                                        ║
║ Module:readFile                                                    ║
║                                                                    ║
║ Cannot open file: NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN         ║
║                                                                    ║
║                  OK   ▄                                            ║
║                ▀▀▀▀▀▀▀▀                                            ║
╚════════════════════════════════════════════════════════════════════╝
)");
        })
        .key(kbEsc);
    l.dialog->showFileError(2, std::string(40, 'N').c_str());
    // The script not being exhausted shows that its Esc closed the box, without the fallback keys
    // that HeadlessTerminal feeds afterwards.
    EXPECT_FALSE(l.app.driver().exhausted());
}

// A name read from the configuration may hold control bytes: a blank line before a record
// puts a line feed in front of its name. Each is shown as its glyph, one cell per byte, and
// the name is not broken at it.
TEST(FileErrorBox, ControlBytesOfTheNameAreShownAsGlyphs)
{
    struct NameCase {
        std::string name;
        const char* shown;  // the box's fifth line, from its first cell
    };
    const NameCase cases[] = {
        {"\nBULL02.TXT", "Cannot open file: ◙BULL02.TXT"},
        {"\n\x03MID.TXT", "Cannot open file: ◙♥MID.TXT"},  // the centring code centres nothing
        {"TAB\tBED.TXT", "Cannot open file: TAB○BED.TXT"},
        {"\x01\x1b[2J\x7f", "Cannot open file: ☺←[2J⌂"},
        {"END\n", "Cannot open file: END◙"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.shown);
        Loader l;
        // Filled by the check while the box is open and compared after it has closed. The lambda
        // holds it by reference, so it must outlive showFileError.
        std::string box;
        l.app.driver()
            .check([&box](const platform::HeadlessDriver& drv) {
                for (int y = 7; y <= 19; ++y)
                    box += utf8Text(drv, 5, y, 70) + "\n";
            })
            .key(kbEsc);
        l.dialog->showFileError(2, c.name.c_str());
        std::string fifth = c.shown;
        // The width is counted from the name's bytes, one cell each, because the glyphs in shown
        // take several UTF-8 bytes. "Cannot open file: " is 18 cells, so the 11-byte
        // "\nBULL02.TXT" fills 29 of the 66 and gets 37 spaces. A name over 48 bytes would make
        // the unsigned subtraction wrap.
        const std::size_t cells = 18 + c.name.size();
        fifth += std::string(66 - cells, ' ');
        const std::string expected =
            "╔═[■]══════════════════════ -- ERROR!! -- ═══════════════════════════╗\n"
            "║                                                                    ║\n"
            "║ An error has occured.                                              ║\n"
            "║ Please note the following:                                         ║\n"
            "║                                                                    ║\n"
            "║ Error No: 2                                                        ║\n"
            "║ Module:readFile                                                    ║\n"
            "║                                                                    ║\n"
            "║ " +
            fifth +
            " ║\n"
            "║                                                                    ║\n"
            "║                  OK   ▄                                            ║\n"
            "║                ▀▀▀▀▀▀▀▀                                            ║\n"
            "╚════════════════════════════════════════════════════════════════════╝\n";
        EXPECT_EQ(box, expected);
    }
}

TEST(FileErrorBoxDeathTest, AMissingBulletinEndsTheProgramWithStatus1AfterTheBox)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Loader l;
            l.app.driver()
                .check([](const platform::HeadlessDriver& drv) {
                    if (drv.text(7, 15, 26) == "Cannot open file: gone.txt" &&
                        drv.text(7, 12, 11) == "Error No: 2")
                        std::fprintf(stderr, "saw the box\n");
                })
                .key(kbEnter);
            l.dialog->readFile("gone.txt");
            std::exit(0);
        },
        testing::ExitedWithCode(1), "saw the box");
}

TEST(FileErrorBoxDeathTest, ADirectoryIsRefusedWithItsErrorNumber)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Loader l;
            l.dir.write("QXDATA.DAT", "");
            std::string dirName = "adir";
            std::system(("mkdir " + l.dir.path() + "/" + dirName).c_str());
            l.app.driver()
                .check([](const platform::HeadlessDriver& drv) {
                    if (drv.text(7, 12, 12) == "Error No: 21")
                        std::fprintf(stderr, "saw EISDIR\n");
                })
                .key(kbEsc);
            l.dialog->readFile("adir");
            std::exit(0);
        },
        testing::ExitedWithCode(1), "saw EISDIR");
}

}  // namespace
