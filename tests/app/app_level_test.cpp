// The application level: status line, the boxes and what each status key does with no
// dialog open.
#include <gtest/gtest.h>

#include "framework/keys.h"
#include "program_common/help_boxes.h"
#include "support/program_run.h"
#include "support/screen_text.h"

namespace {

using platform::HeadlessDriver;

TEST(AppLevel, StatusLineShowsTheFiveItemsInOrder)
{
    // The script is queued first and played while run() waits for input: a check sees the screen
    // as it stands at that step, and Alt-X at the end lets run() return.
    ProgramRun p;
    p.dir.write("QXDATA.DAT", "");
    p.driver()
        .check([](const HeadlessDriver& d) {
            EXPECT_EQ(utf8Row(d, 24).substr(0, 66),
                      " Alt-X Quit  Alt-B Bulletin Menu  F1 Help  F3 Print  F10 About    ");
            // Column 2 lies in "Alt-X" and column 8 in "Quit". The background, 7, is the same;
            // only the foreground differs, 4 against 0.
            EXPECT_EQ(d.attr(2, 24), 0x74) << "hot part highlighted";
            EXPECT_EQ(d.attr(8, 24), 0x70);
            EXPECT_EQ(d.row(0), std::string(80, ' ')) << "the menu bar row stays empty";
        })
        .key(kbAltX);
    p.run();
}

// The Help boxes, each at its place on 80 x 25 with its texts.
struct BoxCase {
    const char* name;
    void (*show)();
    // Right and bottom are exclusive: TRect(14, 7, 66, 19) is 52 columns by 12 rows, just the size
    // of its picture, and leaves 14 columns free on either side of 80.
    TRect box;  // screen cells
    const char* picture;
};

TEST(Boxes, EachAtItsPlaceWithItsTexts)
{
    const BoxCase cases[] = {
        {"application Help", &showAppHelp, TRect(14, 7, 66, 19), R"(
╔═[■]═════════════════  HELP  ═════════════════════╗
║                                                  ║
║ To Display Bulletin List Press ALT-B.            ║
║ To Quit to DOS Press ALT-X.                      ║
║ To Close a window Press ESC or                   ║
║ click on the square in the upper left.           ║
║ You may also use a mouse to select options.      ║
║                                                  ║
║                                                  ║
║                        OK   ▄                    ║
║                      ▀▀▀▀▀▀▀▀                    ║
╚══════════════════════════════════════════════════╝
)"},
        {"list Help", &showListHelp, TRect(14, 7, 66, 19), R"(
╔═[■]═════════════════  HELP  ═════════════════════╗
║                                                  ║
║ Use up/down arrow keys and enter to select.      ║
║ To Quit to DOS Press ALT-X.                      ║
║ To Close a window Press ESC or                   ║
║ click on the square in the upper left.           ║
║ You may also use a mouse to select options.      ║
║ Read Bulletin and press F3 to print a copy.      ║
║                                                  ║
║                        OK   ▄                    ║
║                      ▀▀▀▀▀▀▀▀                    ║
╚══════════════════════════════════════════════════╝
)"},
        {"bulletin Help", &showBulletinHelp, TRect(12, 7, 68, 19), R"(
╔═[■]═══════════════════  HELP  ═══════════════════════╗
║                                                      ║
║ Use up/down arrow keys and PgUp/PgDn to scroll.      ║
║ To Quit to DOS Press ALT-X.                          ║
║ To Close a window Press ESC or                       ║
║ click on the square in the upper left.               ║
║ You may also use a mouse to select options.          ║
║ Press F3 to print a copy of this bulletin.           ║
║                                                      ║
║                          OK   ▄                      ║
║                        ▀▀▀▀▀▀▀▀                      ║
╚══════════════════════════════════════════════════════╝
)"},
    };
    for (const BoxCase& c : cases) {
        // A new application and script for each box, so that a step left over from one cannot act
        // on the next.
        HeadlessApp h;
        h.driver()
            .check([&c](const HeadlessDriver& d) {
                EXPECT_EQ(picture(d, c.box), c.picture) << c.name;
            })
            .key(bk::charKey('o'));
        c.show();
        // The script holds a single key. If O did not close the box, show() would ask for more
        // input than there is, and the driver would count as exhausted.
        EXPECT_FALSE(h.driver().exhausted()) << c.name << ": O closes a Help box";
    }
}

// The O, F1 and Alt-X come before the check, so the picture also proves that none of them closed
// the box or opened another over it. Only then does the key under test follow.
TEST(Boxes, AboutIsCentredAndClosedByEnterEscOrSpaceButNotByO)
{
    for (std::uint16_t closer : {kbEnter, kbEsc, kbSpace}) {
        // The box is 31 x 15: (100 - 31) / 2 = 34 and (29 - 15) / 2 = 7, with one row more on
        // screen for the menu bar above the desktop.
        HeadlessApp h(100, 31);  // desktop 100 x 29: the box goes to (34,7), screen row 8
        h.driver()
            .key(bk::charKey('o'))
            .key(kbF1)
            .key(kbAltX)
            .check([](const HeadlessDriver& d) {
                EXPECT_EQ(picture(d, TRect(34, 8, 65, 23)), R"(
╔═[■]══ About Quillory ═══════╗
║                             ║
║         Quillory            ║
║       version 2.0           ║
║ Written in C++ with its     ║
║ own text-mode framework     ║
║                             ║
║         (c) 2026            ║
║        Ferrandane           ║
║   All rights reserved       ║
║                             ║
║                             ║
║            OK    ▄          ║
║         ▀▀▀▀▀▀▀▀▀▀          ║
╚═════════════════════════════╝
)");
            })
            .key(closer);
        showAbout();
        EXPECT_FALSE(h.driver().exhausted()) << "closer 0x" << std::hex << closer;
    }
}

TEST(AppLevel, KeysWithNoDialogOpen)
{
    ProgramRun p;
    p.dir.write("QXDATA.DAT", "");
    // Rows 1 and 2 hold the banner and row 24 the status line, so the rows between must show
    // nothing but the desktop pattern, 0xB0 in CP437.
    auto desktopIsEmpty = [](const HeadlessDriver& d) {
        for (int y = 3; y < 24; ++y)
            EXPECT_EQ(d.row(y), std::string(80, '\xB0')) << "row " << y << "\n" << screenDump(d);
    };
    // Keys are tried first on the bare desktop, then inside the Help box, where the unchanged text
    // on row 9 shows that Alt-X, F10 and Alt-B did nothing. The click at column 58 falls within
    // "About", which takes columns 57 to 61 of the status line. The last Alt-X works because the
    // dialog before it has been closed.
    p.driver()
        .key(kbEsc)  // closes the Select Bulletin dialog opened at start
        .check(desktopIsEmpty)
        .key(kbF3)
        .key(kbEnter)
        .key(kbSpace)
        .key(kbEsc)
        .check(desktopIsEmpty)
        .key(kbF1)
        .check([](const HeadlessDriver& d) {
            EXPECT_TRUE(shows(d, 9, "To Display Bulletin List Press ALT-B."));
        })
        .key(kbAltX)
        .key(kbF10)
        .key(kbAltB)  // nothing inside a box
        .check([](const HeadlessDriver& d) {
            EXPECT_TRUE(shows(d, 9, "To Display Bulletin List Press ALT-B."));
        })
        .key(kbEsc)
        .key(kbF10)
        .check([](const HeadlessDriver& d) { EXPECT_TRUE(shows(d, 5, "About Quillory")); })
        .key(kbEnter)
        .check(desktopIsEmpty)
        .click(58, 24)  // "F10 About" on the status line
        .check([](const HeadlessDriver& d) { EXPECT_TRUE(shows(d, 5, "About Quillory")); })
        .key(kbEsc)
        .key(kbAltB)
        .check([](const HeadlessDriver& d) { EXPECT_TRUE(shows(d, 7, "Select Bulletin")); })
        .key(kbEsc)
        .key(kbAltX);
    p.run();
    // The two checks cover both ways to go wrong: a program that still waits when the script has
    // run out, and one that ends early and leaves steps unplayed.
    EXPECT_FALSE(p.driver().exhausted());
    EXPECT_EQ(p.driver().stepsLeft(), 0u);
}

}  // namespace
