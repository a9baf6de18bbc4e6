// Finding text in the display window: the Find box, the highlight, n and N, the message for a
// text that is nowhere; and typing a letter in the Select Bulletin list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/keys.h"
#include "support/program_run.h"
#include "support/screen_text.h"

namespace {

using platform::HeadlessDriver;

constexpr std::uint8_t textAttr = 0x1E;       // the window's text
constexpr std::uint8_t highlightAttr = 0x71;  // a match

// The window's text starts at screen (1,4); 76 columns by 18 rows.
constexpr int textX = 1, textY = 4;

// The text of `count` rows from (x, y), each ended by a line feed.
std::string rows(const HeadlessDriver& d, int x, int y, int width, int count)
{
    return picture(d, TRect(x, y, x + width, y + count)).substr(1);
}

// The columns of a row (from textX on, `width` cells) that are highlighted, as a row of
// '^' under them; anything but the text and highlight colours shows as '?'.
std::string marks(const HeadlessDriver& d, int y, int width)
{
    const std::string s =
        looks(d, TRect(textX, y, textX + width, y + 1), {{'^', highlightAttr}, {' ', textAttr}});
    return s.substr(1, s.size() - 2);
}

// A small directory: a surname in several lines and cases, one match far to the right and
// one in the last line.
std::string directory()
{
    std::vector<std::string> lines = {
        "Telephone list",
        "Abbott, Alan      8817   Abbott Row",
        "Brown, Ann        2450",
        "abbott-smith, Joan  1234",
    };
    for (int i = 4; i < 30; ++i)
        lines.push_back("filler " + std::to_string(i));
    lines.push_back(std::string(90, '.') + "Abbott");
    lines.push_back("Zed Abbott");
    return textLines(lines);
}

struct Finder : ProgramRun {
    Finder()
    {
        dir.write("QXDATA.DAT", currentRecord("DIR.TXT", "Staff telephone directory") +
                                    currentRecord("EMPTY.TXT", "Nothing yet"));
        dir.write("DIR.TXT", directory());
        dir.write("EMPTY.TXT", "");
    }
    // Alt-X after the script so far, and the run; the program must end by it.
    void quitAndRun()
    {
        driver().key(kbAltX);
        run();
        EXPECT_FALSE(driver().exhausted());
    }
};

// Top line of the view, its first 20 characters.
[[maybe_unused]] std::string top(const HeadlessDriver& d) { return d.text(textX, textY, 20); }

// The Find box, centred on the desktop: screen (18,8) to (62,16).
constexpr int boxX = 18, boxY = 8, boxWidth = 44;

TEST(FindWindow, TheFindBoxHoldsTheLastTextSearched)
{
    Finder p;
    p.driver().key(kbEnter).text("/").check([](const HeadlessDriver& d) {
        EXPECT_EQ(rows(d, boxX, boxY, boxWidth, 8),
                  "╔═[■]══════════════ Find ══════════════════╗\n"
                  "║                                          ║\n"
                  "║                                          ║\n"
                  "║                                          ║\n"
                  "║             OK   ▄     Cancel  ▄         ║\n"
                  "║           ▀▀▀▀▀▀▀▀    ▀▀▀▀▀▀▀▀▀▀         ║\n"
                  "║                                          ║\n"
                  "╚══════════════════════════════════════════╝\n")
            << screenDump(d);
        // The field, 38 cells from (21,10), in its own colour; the cursor in its first
        // text cell.
        for (int x = boxX + 3; x < boxX + 41; ++x)
            EXPECT_EQ(d.attr(x, boxY + 2), 0x1F) << "field cell " << x;
        EXPECT_NE(d.attr(boxX + 2, boxY + 2), 0x1F) << "the box around it";
        EXPECT_NE(d.attr(boxX + 41, boxY + 2), 0x1F);
        EXPECT_EQ(d.attr(boxX + 15, boxY + 4), 0x2B) << "OK is the default button";
        EXPECT_EQ(d.attr(boxX + 25, boxY + 4), 0x20) << "Cancel a plain one";
        EXPECT_TRUE(d.cursorVisible());
        EXPECT_EQ(d.cursorX(), boxX + 4);
        EXPECT_EQ(d.cursorY(), boxY + 2);
    });
    p.driver().text("abbott").key(kbEnter).check([](const HeadlessDriver& d) {
        EXPECT_FALSE(d.cursorVisible()) << "the box has closed";
        EXPECT_EQ(top(d), "Abbott, Alan      88");
    });
    // Opened again, it holds the text, all of it selected: typing replaces it.
    p.driver().key(kbF7).check([](const HeadlessDriver& d) {
        EXPECT_EQ(utf8Text(d, boxX, boxY + 2, boxWidth),
                  "║   abbott                                 ║");
        for (int x = boxX + 4; x < boxX + 10; ++x)
            EXPECT_EQ(d.attr(x, boxY + 2), 0x2F) << "selected " << x;
        EXPECT_EQ(d.attr(boxX + 10, boxY + 2), 0x1F);
        EXPECT_EQ(d.cursorX(), boxX + 10);
    });
    // Esc (and Cancel) leave the text and the window as they were.
    p.driver().text("zzz").key(kbEsc).check(
        [](const HeadlessDriver& d) { EXPECT_EQ(top(d), "Abbott, Alan      88"); });
    p.driver().text("/").check([](const HeadlessDriver& d) {
        EXPECT_EQ(utf8Text(d, boxX + 4, boxY + 2, 8), "abbott  ") << "not zzz";
    });
    p.driver().click(boxX + 25, boxY + 4).check([](const HeadlessDriver& d) {
        EXPECT_EQ(top(d), "Abbott, Alan      88") << "Cancel clicked";
    });
    // Closed and opened again, the window forgets its highlight but the box keeps the text.
    p.driver().key(kbEsc).key(kbEnter).check([](const HeadlessDriver& d) {
        EXPECT_EQ(top(d), "Telephone list      ");
        EXPECT_EQ(marks(d, textY + 1, 40), std::string(40, ' ')) << "no highlight in a new window";
    });
    p.driver().text("/").check(
        [](const HeadlessDriver& d) { EXPECT_EQ(utf8Text(d, boxX + 4, boxY + 2, 8), "abbott  "); });
    p.driver().key(kbEsc);
    p.quitAndRun();
}

// The window count and the text searched last belong to one run of the program: the next
// run starts again from window 1 and an empty Find box.
TEST(FindWindow, ANewRunStartsFromWindowOneAndAnEmptyFindBox)
{
    Finder p;
    auto number = [](const HeadlessDriver& d) { return utf8Text(d, 71, 3, 1); };
    p.driver().key(kbEnter).text("/abbott").key(kbEnter).key(kbEsc).key(kbEnter);
    p.driver().check([&](const HeadlessDriver& d) { EXPECT_EQ(number(d), "2"); }).key(kbEsc);
    p.quitAndRun();
    EXPECT_EQ(p.session.windowsOpened, 2);
    EXPECT_FALSE(p.session.lastFind.empty());

    p.driver().key(kbEnter).check([&](const HeadlessDriver& d) { EXPECT_EQ(number(d), "1"); });
    p.driver().text("/").check([](const HeadlessDriver& d) {
        EXPECT_EQ(utf8Text(d, boxX + 4, boxY + 2, 8), "        ") << "no text from the last run";
    });
    p.driver().key(kbEsc).key(kbEsc);
    p.quitAndRun();
    EXPECT_EQ(p.session.windowsOpened, 1);
}

// Tab and Shift-Tab move the focus round the field and the two buttons; a focused button
// takes Enter from the default one, and gives it back with the focus.
TEST(FindWindow, TabMovesTheFocusAndEnterPressesTheFocusedButton)
{
    constexpr int okX = boxX + 15, cancelX = boxX + 25, buttonY = boxY + 4;
    Finder p;
    p.driver().key(kbEnter).text("/abbott").key(kbTab).check([](const HeadlessDriver& d) {
        EXPECT_FALSE(d.cursorVisible()) << "the field has lost the focus";
        EXPECT_NE(d.attr(okX, buttonY), 0x2B) << "OK now shows the focus";
        EXPECT_EQ(d.attr(cancelX, buttonY), 0x20);
    });
    p.driver().key(kbTab).check([](const HeadlessDriver& d) {
        EXPECT_EQ(d.attr(okX, buttonY), 0x20) << "OK gave Enter to the focused Cancel";
        EXPECT_NE(d.attr(cancelX, buttonY), 0x20) << "Cancel has the focus";
    });
    // Enter on Cancel cancels: the window stays at the top.
    p.driver().key(kbEnter).check([](const HeadlessDriver& d) {
        EXPECT_FALSE(d.cursorVisible()) << "the box has closed";
        EXPECT_EQ(top(d), "Telephone list      ");
    });
    // Round the ring: Tab three times comes back to the field; Shift-Tab goes to Cancel and
    // back to OK, whose Enter searches. (The cancelled text was not kept.)
    p.driver().text("/abbott").key(kbTab).key(kbTab).key(kbTab).check([](const HeadlessDriver& d) {
        EXPECT_TRUE(d.cursorVisible()) << "back in the field";
        EXPECT_EQ(d.attr(okX, buttonY), 0x2B) << "OK the default again";
    });
    p.driver().key(kbShiftTab).check([](const HeadlessDriver& d) {
        EXPECT_NE(d.attr(cancelX, buttonY), 0x20) << "Cancel has the focus";
    });
    p.driver().key(kbShiftTab).key(kbEnter).check([](const HeadlessDriver& d) {
        EXPECT_EQ(top(d), "Abbott, Alan      88");
    });
    p.quitAndRun();
}

TEST(FindWindow, MatchesHighlightedNextPreviousAndSideways)
{
    Finder p;
    p.driver().key(kbEnter).text("/abbott").key(kbEnter).check([](const HeadlessDriver& d) {
        // The line found is the first shown; every match in view is highlighted, in both
        // cases, two in one line.
        EXPECT_EQ(rows(d, textX, textY, 40, 4), "Abbott, Alan      8817   Abbott Row     \n"
                                                "Brown, Ann        2450                  \n"
                                                "abbott-smith, Joan  1234                \n"
                                                "filler 4                                \n");
        EXPECT_EQ(marks(d, textY, 40), "^^^^^^                   ^^^^^^         ");
        EXPECT_EQ(marks(d, textY + 1, 40), "                                        ");
        EXPECT_EQ(marks(d, textY + 2, 40), "^^^^^^                                  ");
    });
    p.driver().text("n").check(
        [](const HeadlessDriver& d) { EXPECT_EQ(top(d), "abbott-smith, Joan  "); });
    // A match past the visible columns: the view moves right until the match ends on the
    // last column (90 + 6 - 76 = 20); the line after it is shorter than that and blank.
    p.driver().text("n").check([](const HeadlessDriver& d) {
        EXPECT_EQ(d.text(textX, textY, 76), std::string(70, '.') + "Abbott");
        EXPECT_EQ(marks(d, textY, 76), std::string(70, ' ') + "^^^^^^");
        EXPECT_EQ(d.text(textX, textY + 1, 76), std::string(76, ' '));
    });
    // The last stored line: back left, only as far as its match needs (column 4).
    p.driver().text("n").check([](const HeadlessDriver& d) {
        EXPECT_EQ(top(d), "Abbott              ");
        EXPECT_EQ(marks(d, textY, 10), "^^^^^^    ");
    });
    p.driver().text("n").check([](const HeadlessDriver& d) {
        EXPECT_EQ(top(d), "Abbott, Alan      88") << "wrapped to the first match";
    });
    p.driver().text("N").check([](const HeadlessDriver& d) {
        EXPECT_EQ(d.text(textX, textY, 10), "Zed Abbott")
            << "previous wraps back to the last line, in view as it is";
    });
    p.driver().text("N").check([](const HeadlessDriver& d) {
        EXPECT_EQ(d.text(textX, textY, 76), std::string(70, '.') + "Abbott");
    });
    // A capital: case must match, so the lower-case line is passed over.
    p.driver().text("/Abbott").key(kbEnter).check(
        [](const HeadlessDriver& d) { EXPECT_EQ(d.text(textX, textY, 10), "Abbott    "); });
    p.driver().text("n").text("n").check([](const HeadlessDriver& d) {
        EXPECT_EQ(d.text(textX, textY, 76), std::string(70, '.') + "Abbott") << "not abbott-smith";
    });
    p.quitAndRun();
}

TEST(FindWindow, WithoutColourMatchesAndTheFieldAreReverseVideo)
{
    Finder p;
    p.driver().setMonochrome(true);
    p.driver().key(kbEnter).text("/").check([](const HeadlessDriver& d) {
        EXPECT_EQ(d.attr(boxX + 4, boxY + 2), 0x70) << "the empty field";
    });
    p.driver().text("abbott").check([](const HeadlessDriver& d) {
        EXPECT_EQ(d.attr(boxX + 4, boxY + 2), 0x70) << "typed text";
        EXPECT_EQ(d.attr(boxX + 2, boxY + 2), 0x07) << "the box around the field";
    });
    p.driver().key(kbEnter).check([](const HeadlessDriver& d) {
        for (int x = textX; x < textX + 8; ++x)
            EXPECT_EQ(d.attr(x, textY), x < textX + 6 ? 0x70 : 0x07) << "column " << x;
    });
    p.driver().text("/").check([](const HeadlessDriver& d) {
        EXPECT_EQ(d.attr(boxX + 4, boxY + 2), 0x07) << "selected text, the field's reverse";
        EXPECT_EQ(d.attr(boxX + 10, boxY + 2), 0x70);
    });
    p.driver().key(kbEsc);
    p.quitAndRun();
}

TEST(FindWindow, NotFoundUntilTheNextKeyAndTheWindowStays)
{
    Finder p;
    platform::ScreenBuffer before;
    p.driver().key(kbEnter).key(kbDown).check(
        [&before](const HeadlessDriver& d) { before = d.screen(); });
    p.driver().text("/zebra").key(kbEnter).check([&before](const HeadlessDriver& d) {
        EXPECT_EQ(utf8Row(d, 24), " Not found: zebra" + std::string(63, ' '));
        for (int y = 0; y < 24; ++y)
            EXPECT_EQ(d.row(y), before.rowText(y)) << "row " << y;
    });
    // The next key takes the message away and does nothing else (an Esc meant for the
    // message does not close the window); the status line is back.
    p.driver().key(kbDown).check([](const HeadlessDriver& d) {
        EXPECT_EQ(top(d), "Abbott, Alan      88");
        EXPECT_EQ(utf8Text(d, 0, 24, 12), " Alt-X Quit ");
    });
    p.driver().text("n").check([](const HeadlessDriver& d) {
        EXPECT_EQ(utf8Text(d, 0, 24, 18), " Not found: zebra ") << "n repeats the search";
    });
    p.driver().key(kbEsc).check([](const HeadlessDriver& d) {
        EXPECT_TRUE(utf8Row(d, 3).find("Bulletin Display") != std::string::npos) << screenDump(d);
    });
    p.driver().key(kbDown).check(
        [](const HeadlessDriver& d) { EXPECT_EQ(top(d), "Brown, Ann        24"); });
    p.quitAndRun();
}

TEST(FindWindow, EmptyTextAndNoEarlierSearch)
{
    Finder p;
    // n and N with no search yet open the Find box.
    p.driver().key(kbEnter).text("n").check([](const HeadlessDriver& d) {
        EXPECT_EQ(utf8Text(d, boxX, boxY, 24), "╔═[■]══════════════ Find") << screenDump(d);
    });
    p.driver().text("abbott").key(kbEnter).check(
        [](const HeadlessDriver& d) { EXPECT_EQ(top(d), "Abbott, Alan      88"); });
    // An empty text searches nothing: the window stays, the highlight goes, and n opens the
    // box again.
    p.driver().text("/").key(kbBack).key(kbEnter).check([](const HeadlessDriver& d) {
        EXPECT_EQ(top(d), "Abbott, Alan      88");
        EXPECT_EQ(marks(d, textY, 40), std::string(40, ' '));
        EXPECT_EQ(utf8Text(d, 0, 24, 12), " Alt-X Quit ") << "no message";
    });
    p.driver().text("N").check([](const HeadlessDriver& d) {
        EXPECT_EQ(utf8Text(d, boxX, boxY, 24), "╔═[■]══════════════ Find");
    });
    p.driver().key(kbEsc).key(kbEsc);
    // A bulletin of no lines: nothing is found, wherever the view stands.
    p.driver().key(kbDown).key(kbEnter).key(kbPgDn).text("/a").key(kbEnter).check(
        [](const HeadlessDriver& d) {
            EXPECT_EQ(utf8Text(d, 0, 24, 14), " Not found: a ");
            EXPECT_EQ(d.text(textX, textY, 76), std::string(76, ' '));
        });
    p.driver().key(kbEnter);
    p.quitAndRun();
}

// A full bulletin whose last matches lie in lines that cannot come to the top of the view:
// n must still go on to each of them, then wrap.
TEST(FindWindow, MatchesNearTheEndOfAFullBulletin)
{
    Finder p;
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += (i == 10 || i == 990 || i == 995 ? "match " : "line ") + std::to_string(i) + "\n";
    p.dir.write("DIR.TXT", text);
    p.driver().key(kbEnter).text("/match").key(kbEnter).check(
        [](const HeadlessDriver& d) { EXPECT_EQ(top(d), "match 10            "); });
    // The view stops at line 982 (1000 - 18); line 990 is its ninth row, 995 its 14th.
    p.driver().text("n").check([](const HeadlessDriver& d) {
        EXPECT_EQ(top(d), "line 982            ");
        EXPECT_EQ(marks(d, textY + 8, 8), "^^^^^   ");
        EXPECT_EQ(marks(d, textY + 13, 8), "^^^^^   ");
    });
    p.driver().text("n").check([](const HeadlessDriver& d) {
        EXPECT_EQ(top(d), "line 982            ") << "995 is in view already";
    });
    p.driver().text("n").check(
        [](const HeadlessDriver& d) { EXPECT_EQ(top(d), "match 10            "); });
    p.driver().text("N").check(
        [](const HeadlessDriver& d) { EXPECT_EQ(top(d), "line 982            "); });
    p.quitAndRun();
}

TEST(FindWindow, TypingInTheListThenEnterOpensTheEntryFound)
{
    Finder p;
    // "n" begins "Nothing yet": the list moves there, and Enter opens it (a bulletin of no
    // lines); '/' and F7 in the list open no Find box.
    p.driver().text("/").key(kbF7).check([](const HeadlessDriver& d) {
        EXPECT_EQ(utf8Row(d, boxY).find("Find"), std::string::npos) << screenDump(d);
    });
    p.driver().text("n").key(kbEnter).check([](const HeadlessDriver& d) {
        EXPECT_EQ(d.text(textX, textY, 20), std::string(20, ' ')) << screenDump(d);
    });
    p.driver().key(kbEsc).text("s").key(kbSpace).check([](const HeadlessDriver& d) {
        EXPECT_EQ(top(d), "Telephone list      ") << "Space opens the entry that s moved to";
    });
    p.quitAndRun();
}

}  // namespace
