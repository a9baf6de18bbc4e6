// The display window inside the whole program, and every status key at every level.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/keys.h"
#include "support/program_run.h"
#include "support/scoped_settings.h"
#include "support/screen_text.h"

namespace {

using platform::HeadlessDriver;

// Lines run from 0 to n - 1, so the number on the first visible row is also the vertical scroll
// offset.
std::string numbered(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "line " + std::to_string(i) + "\n";
    return s;
}

// The program with two bulletins: SHORT.TXT (5 lines) and WIDE.TXT (a 132-character line
// and a tab).
struct Reader : ProgramRun {
    Reader(int w = 80, int h = 25) : ProgramRun(w, h)
    {
        dir.write("QXDATA.DAT", currentRecord("SHORT.TXT", "Short notice") +
                                    currentRecord("WIDE.TXT", "Wide table"));
        dir.write("SHORT.TXT", numbered(5));
        std::string wide;
        for (int i = 0; i < 132; ++i)
            wide.push_back(static_cast<char>('A' + i % 26));
        dir.write("WIDE.TXT", wide + "\na\tb\n");
    }
};

TEST(DisplayWindow, AtItsPlaceWithItsNumberAndBlankRowsPastTheText)
{
    Reader p;
    // Desktop (0,2)-(78,22) is screen rows 3..22.
    p.driver().key(kbEnter).check([](const HeadlessDriver& d) {
        // The rectangle's right and bottom edges are exclusive: it covers columns 0 to 77 and rows
        // 3 to 22. The raw string begins with a line break, so the picture is expected to begin
        // with one as well.
        EXPECT_EQ(picture(d, TRect(0, 3, 78, 23)), R"(
╔═[■]═════════════════════════ Bulletin Display ═══════════════════════1═[↑]═╗
║line 0                                                                      ▲
║line 1                                                                      ■
║line 2                                                                      ▒
║line 3                                                                      ▒
║line 4                                                                      ▒
║                                                                            ▒
║                                                                            ▒
║                                                                            ▒
║                                                                            ▒
║                                                                            ▒
║                                                                            ▒
║                                                                            ▒
║                                                                            ▒
║                                                                            ▒
║                                                                            ▒
║                                                                            ▒
║                                                                            ▒
║                                                                            ▼
╚═◄■▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒►─┘
)");
    });
    // The bar still goes down to 982 (1000 - 18): every row there is blank and the thumb
    // stands at the bottom.
    p.driver().key(kbCtrlPgDn).check([](const HeadlessDriver& d) {
        // Rows 4 to 21 are the 18 text rows, and the 76 columns from 1 lie between the left frame
        // and the scroll bar in column 77.
        for (int y = 4; y <= 21; ++y)
            EXPECT_EQ(d.text(1, y, 76), std::string(76, ' ')) << "row " << y;
        // The down arrow is in row 21, so row 20 is the lowest place the thumb can take.
        EXPECT_EQ(utf8Text(d, 77, 20, 1), "■");
    });
    p.driver().key(kbCtrlPgUp).check([](const HeadlessDriver& d) {
        EXPECT_EQ(d.text(1, 4, 6), "line 0");
    });
    // Escape closes the window first, then Alt-X ends the program from the list.
    p.driver().key(kbEsc).key(kbAltX);
    p.run();
    EXPECT_FALSE(p.driver().exhausted());
}

TEST(DisplayWindow, HorizontalOffsetStopsAt57AndTabIsOneGlyph)
{
    Reader p;
    // Down moves the list to its second entry, WIDE.TXT. Its long line is in row 4 and the empty
    // entry in row 5, which puts the line with the tab in row 6.
    p.driver().key(kbDown).key(kbEnter).check([](const HeadlessDriver& d) {
        EXPECT_EQ(utf8Text(d, 1, 6, 4), "a○b ")
            << "after the 132 characters, the line feed is an empty entry";
    });
    p.driver().key(kbEnd).check([](const HeadlessDriver& d) {
        // Offset 57 = 133 - 76: characters 58 to 132 in columns 1 to 75, column 76 blank.
        std::string expected;
        // The loop gives 75 letters, 57 to 131 counted from 0, and the blank added below fills the
        // last of the 76 columns.
        for (int i = 57; i < 132; ++i)
            expected.push_back(static_cast<char>('A' + i % 26));
        EXPECT_EQ(d.text(1, 4, 76), expected + " ");
        EXPECT_EQ(d.text(1, 5, 76), std::string(76, ' '))
            << "a line shorter than the offset is blank";
    });
    p.driver().key(kbLeft).check([](const HeadlessDriver& d) {
        // One step left makes the offset 56, and 56 % 26 is 4, so the row starts with E.
        EXPECT_EQ(d.text(1, 4, 1), std::string(1, static_cast<char>('A' + 56 % 26)));
    });
    p.driver().key(kbHome).check(
        [](const HeadlessDriver& d) { EXPECT_EQ(d.text(1, 4, 3), "ABC"); });
    p.driver().key(kbAltX);
    p.run();
    EXPECT_FALSE(p.driver().exhausted());
}

TEST(DisplayWindow, TenthWindowHasNoNumber)
{
    Reader p;
    for (int i = 1; i <= 10; ++i) {
        p.driver()
            .key(kbEnter)
            .check([i](const HeadlessDriver& d) {
                std::string digit = utf8Text(d, 71, 3, 1);
                if (i <= 9)
                    EXPECT_EQ(digit, std::to_string(i));
                else
                    EXPECT_EQ(digit, "═") << utf8Row(d, 3);
            })
            .key(kbEsc);
    }
    p.driver().key(kbAltX);
    p.run();
    EXPECT_EQ(p.session.windowsOpened, 10);
    EXPECT_FALSE(p.driver().exhausted());
}

TEST(DisplayWindow, BoxesOverTheWindowLeaveItsScrollPosition)
{
    Reader p;
    p.driver().key(kbEnter).key(kbDown).key(kbDown).check(
        [](const HeadlessDriver& d) { EXPECT_EQ(d.text(1, 4, 6), "line 2"); });
    p.driver()
        .key(kbF1)
        .check([](const HeadlessDriver& d) {
            EXPECT_TRUE(shows(d, 9, "Use up/down arrow keys and PgUp/PgDn to scroll."))
                << screenDump(d);
        })
        .key(kbEsc)
        .check([](const HeadlessDriver& d) { EXPECT_EQ(d.text(1, 4, 6), "line 2"); });
    // This box is closed with Enter where the help box was closed with Escape, so both ways out
    // are covered.
    p.driver()
        .key(kbF10)
        .check([](const HeadlessDriver& d) { EXPECT_TRUE(shows(d, 5, "About Quillory")); })
        .key(kbEnter)
        .check([](const HeadlessDriver& d) { EXPECT_EQ(d.text(1, 4, 6), "line 2"); });
    p.driver().key(kbAltX);
    p.run();
    EXPECT_FALSE(p.driver().exhausted());
}

// The bar's lower end: whatever moves up at the top of a bulletin leaves the screen as it was,
// line 0 on the first row and the thumb at the top.
TEST(DisplayWindow, NothingScrollsAboveTheFirstLine)
{
    struct Case {
        const char* name;
        // A function and not a list of keys, because some rows use a mouse click or the wheel. It
        // queues its moves on the driver and returns before they are carried out.
        std::function<void(HeadlessDriver&)> moves;
    } cases[] = {
        {"Up", [](HeadlessDriver& d) { d.key(kbUp); }},
        {"Up three times", [](HeadlessDriver& d) { d.key(kbUp).key(kbUp).key(kbUp); }},
        {"Down, then Up twice", [](HeadlessDriver& d) { d.key(kbDown).key(kbUp).key(kbUp); }},
        {"PgUp", [](HeadlessDriver& d) { d.key(kbPgUp); }},
        {"Ctrl-PgUp", [](HeadlessDriver& d) { d.key(kbCtrlPgUp); }},
        {"PgDn, then PgUp twice", [](HeadlessDriver& d) { d.key(kbPgDn).key(kbPgUp).key(kbPgUp); }},
        {"a click on the up arrow", [](HeadlessDriver& d) { d.click(77, 4); }},
        {"the wheel up", [](HeadlessDriver& d) { d.wheelUp(30, 10); }},
    };
    for (const auto& c : cases) {
        // Adds the row's name to failures inside the checks too, since they run within this scope.
        SCOPED_TRACE(c.name);
        // A new program for each row, as the Alt-X at the end of the script finishes the one
        // before.
        ProgramRun p;
        p.dir.write("QXDATA.DAT", currentRecord("LONG.TXT", "Long notice"));
        // Forty lines are more than the 18 rows, so PgDn really moves the text and the two PgUp
        // after it include one too many.
        p.dir.write("LONG.TXT", numbered(40));
        // The first check fills this and the second compares with it. Both hold a reference, so it
        // must live until run() has returned.
        platform::ScreenBuffer top;
        p.driver().key(kbEnter).check([&top](const HeadlessDriver& d) {
            top = d.screen();
            EXPECT_EQ(d.text(1, 4, 7), "line 0 ") << screenDump(d);
            EXPECT_EQ(utf8Text(d, 77, 5, 1), "■") << "the thumb at the top";
        });
        c.moves(p.driver());
        p.driver()
            .check([&top](const HeadlessDriver& d) {
                // Compares the whole screen, so a thumb that moved or a frame that changed fails
                // as well as scrolled text.
                EXPECT_TRUE(d.screen() == top) << screenDump(d);
            })
            .key(kbAltX);
        p.run();
        EXPECT_FALSE(p.driver().exhausted());
    }
}

TEST(DisplayWindow, ZoomIconAndWheel)
{
    Reader p;
    p.driver()
        .key(kbDown)
        .key(kbEnter)
        .click(74, 3)
        .check([](const HeadlessDriver& d) {
            // Zoomed to the desktop (80 x 23): the viewer is 78 wide, so End shows offset 55.
            EXPECT_EQ(utf8Text(d, 0, 1, 1), "╔") << screenDump(d);
        })
        .key(kbEnd)
        .check([](const HeadlessDriver& d) {
            EXPECT_EQ(d.text(1, 2, 1), std::string(1, static_cast<char>('A' + 55 % 26)));
        })
        .click(76, 1)
        .check([](const HeadlessDriver& d) {
            EXPECT_EQ(utf8Text(d, 0, 3, 1), "╔") << "back at its place";
        });
    p.driver()
        .key(kbEsc)
        .key(kbUp)
        .key(kbEnter)
        .wheelDown(30, 10)
        .check([](const HeadlessDriver& d) {
            EXPECT_EQ(d.text(1, 4, 6), "line 3") << "three lines a notch";
        })
        .wheelUp(30, 10)
        .check([](const HeadlessDriver& d) { EXPECT_EQ(d.text(1, 4, 6), "line 0"); });
    // The sideways wheel scrolls three columns a notch, and never up or down; over the
    // horizontal bar too, and the vertical bar takes no sideways notch.
    p.driver()
        .key(kbEsc)
        .key(kbDown)
        .key(kbEnter)
        .wheelRight(30, 10)
        .check([](const HeadlessDriver& d) {
            EXPECT_EQ(d.text(1, 4, 4), "DEFG") << "the first line still on top\n" << screenDump(d);
        })
        .wheelRight(30, 10)
        .wheelLeft(30, 10)
        .check([](const HeadlessDriver& d) { EXPECT_EQ(d.text(1, 4, 4), "DEFG"); })
        .wheelRight(40, 22)
        .check([](const HeadlessDriver& d) { EXPECT_EQ(d.text(1, 4, 4), "GHIJ"); })
        .wheelLeft(77, 10)
        .check([](const HeadlessDriver& d) { EXPECT_EQ(d.text(1, 4, 4), "GHIJ"); })
        .wheelLeft(30, 10)
        .wheelLeft(30, 10)
        .wheelLeft(30, 10)
        .check([](const HeadlessDriver& d) { EXPECT_EQ(d.text(1, 4, 4), "ABCD"); });
    p.driver().key(kbAltX);
    p.run();
    EXPECT_FALSE(p.driver().exhausted());
}

// Every status key at every level, as one table.
enum class Level { App, Dialog, Window, Box };
// Ends is judged after the run, Printed by the printer file as well as the screen, and the rest by
// the screen while the program is still running.
enum class Outcome {
    Ends,
    Unchanged,
    AppHelp,
    ListHelp,
    BulletinHelp,
    About,
    Dialog,
    Window,
    Desktop,
    Printed
};

struct KeyRow {
    Level level;
    // The key's name in the source, kept beside its code so that a failure prints kbF3 and not a
    // number.
    const char* keyName;
    std::uint16_t key;
    Outcome outcome;
};

// Used by the test framework to describe the parameter of a failed row, for example "kbF3 at the
// display window level".
std::ostream& operator<<(std::ostream& os, const KeyRow& r)
{
    static const char* levels[] = {"application", "Select Bulletin dialog", "display window",
                                   "Help box"};
    return os << r.keyName << " at the " << levels[static_cast<int>(r.level)] << " level";
}

class KeyTable : public testing::TestWithParam<KeyRow> {};

// 0xB0 is the CP437 shade ░ that fills the desktop. Rows 3 to 23 must hold nothing else over the
// full 80 columns, so this fits the default screen size alone.
bool desktopEmpty(const HeadlessDriver& d)
{
    for (int y = 3; y < 24; ++y)
        if (d.row(y) != std::string(80, '\xB0'))
            return false;
    return true;
}

// Each row runs a program of its own: keys bring it to the level, a snapshot is taken, the key
// under test is pressed, and the outcome is judged against the snapshot or a text on the screen.
TEST_P(KeyTable, Row)
{
    const KeyRow& r = GetParam();
    Reader p;
    // Created empty before the run, so whatever it holds at the end was printed by this row.
    p.dir.write("printer.out", "");
    ScopedSettings printer = printingTo(p.dir.path() + "/printer.out");
    // The program starts with the list dialog open. Escape therefore leads down to the application
    // level, and the Dialog level needs no key.
    switch (r.level) {
    case Level::App: p.driver().key(kbEsc); break;
    case Level::Dialog: break;
    case Level::Window: p.driver().key(kbEnter); break;
    // The Help box opens over the list, which is why the keys that close it have Dialog as their
    // outcome.
    case Level::Box: p.driver().key(kbF1); break;
    }
    platform::ScreenBuffer before;
    // Queued ahead of the key, so it records the screen just before the key takes effect.
    p.driver().check([&before](const HeadlessDriver& d) { before = d.screen(); });
    p.driver().key(r.key);
    // Set inside the check; without it a row whose check was not reached would pass in silence.
    bool checked = false;
    // No check is queued for Ends, since the program is gone before it could run.
    if (r.outcome != Outcome::Ends) {
        p.driver().check([&](const HeadlessDriver& d) {
            checked = true;
            // clang-format off
            switch (r.outcome) {
            case Outcome::Unchanged: EXPECT_TRUE(d.screen() == before) << screenDump(d); break;
            case Outcome::AppHelp: EXPECT_TRUE(shows(d, 9, "To Display Bulletin List")) << screenDump(d); break;
            case Outcome::ListHelp: EXPECT_TRUE(shows(d, 9, "and enter to select.")) << screenDump(d); break;
            case Outcome::BulletinHelp: EXPECT_TRUE(shows(d, 9, "PgUp/PgDn to scroll.")) << screenDump(d); break;
            case Outcome::About: EXPECT_TRUE(shows(d, 5, "About Quillory")) << screenDump(d); break;
            // A title is looked for in the row where its view has its top frame: 7 for the list, 3
            // for the display window.
            case Outcome::Dialog: EXPECT_TRUE(shows(d, 7, "Select Bulletin")) << screenDump(d); break;
            case Outcome::Window: EXPECT_TRUE(shows(d, 3, "Bulletin Display")) << screenDump(d); break;
            case Outcome::Desktop: EXPECT_TRUE(desktopEmpty(d)) << screenDump(d); break;
            // Printing must leave the screen as it was. That something was printed is tested after
            // the run.
            case Outcome::Printed: EXPECT_TRUE(d.screen() == before); break;
            case Outcome::Ends: break;
            }
        });
        // clang-format on
    }
    p.run();
    // A script with steps left means the program quit because of the key; a script used up means
    // it was still waiting for input.
    if (r.outcome == Outcome::Ends) {
        EXPECT_FALSE(p.driver().exhausted()) << "the program ended by itself";
    } else {
        EXPECT_TRUE(checked);
        EXPECT_TRUE(p.driver().exhausted()) << "the program went on after the key";
    }
    std::string printed = p.dir.read("printer.out");
    // Tests both directions: F3 in the display window must write something, and every other row
    // must leave the file empty.
    EXPECT_EQ(printed.empty(), r.outcome != Outcome::Printed) << printed;
}

// clang-format off
#define ROW(level, key, outcome) KeyRow{Level::level, #key, key, Outcome::outcome}

// Eight keys at each of four levels make 32 rows, in the same key order at each level. Tests are
// named by index, counted from 0, so row9 is Alt-B in the dialog. The Box rows show that while the
// box is open Alt-X does not end the program, and just Escape, Enter and Space have an effect.
INSTANTIATE_TEST_SUITE_P(
    EveryLevel, KeyTable,
    testing::Values(
        ROW(App, kbAltX, Ends), ROW(App, kbAltB, Dialog), ROW(App, kbF1, AppHelp), ROW(App, kbF3, Unchanged),
        ROW(App, kbF10, About), ROW(App, kbEsc, Unchanged), ROW(App, kbEnter, Unchanged), ROW(App, kbSpace, Unchanged),
        ROW(Dialog, kbAltX, Ends), ROW(Dialog, kbAltB, Unchanged), ROW(Dialog, kbF1, ListHelp), ROW(Dialog, kbF3, Unchanged),
        ROW(Dialog, kbF10, About), ROW(Dialog, kbEsc, Desktop), ROW(Dialog, kbEnter, Window), ROW(Dialog, kbSpace, Window),
        ROW(Window, kbAltX, Ends), ROW(Window, kbAltB, Unchanged), ROW(Window, kbF1, BulletinHelp), ROW(Window, kbF3, Printed),
        ROW(Window, kbF10, About), ROW(Window, kbEsc, Dialog), ROW(Window, kbEnter, Unchanged), ROW(Window, kbSpace, Unchanged),
        ROW(Box, kbAltX, Unchanged), ROW(Box, kbAltB, Unchanged), ROW(Box, kbF1, Unchanged), ROW(Box, kbF3, Unchanged),
        ROW(Box, kbF10, Unchanged), ROW(Box, kbEsc, Dialog), ROW(Box, kbEnter, Dialog), ROW(Box, kbSpace, Dialog)),
    [](const testing::TestParamInfo<KeyRow>& p) { return "row" + std::to_string(p.index); });
// clang-format on

}  // namespace
