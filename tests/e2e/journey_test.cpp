// Whole journeys through the program with real keys and mouse, as a user makes them.

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace e2e {
namespace {

// The display window at (0,2)-(78,22) on the desktop: its text starts at screen (1,4).
constexpr int kTextX = 1;
constexpr int kTextTop = 4;
constexpr int kTextBottom = 21;
constexpr int kVBarX = 77;

std::string fourDigits(int i)
{
    std::string s = std::to_string(i);
    return std::string(4 - s.size(), '0') + s;
}

// Line n of a wide bulletin: its number, then each column's digit, so that every horizontal
// offset can be told from the screen, and a marker in its last four columns. 131 characters,
// the longest line that is read as one (a 132nd would leave its line feed to the next read).
std::string rulerLine(int n)
{
    std::string line = "Line " + fourDigits(n);
    while (line.size() < 127)
        line += static_cast<char>('0' + line.size() % 10);
    return line + "END>";
}

::testing::AssertionResult topLine(PtyTerminal& t, int n)
{
    return showsAt(t, kTextX, kTextTop, rulerLine(n).substr(0, 20));
}

class JourneyTest : public ProgramTest {};

TEST_F(JourneyTest, ReadScrollPrintAndCloseBulletinsThenQuitFromTheWindow)
{
    // A thousand lines, the most the window holds, so that every scroll position shows a
    // line number. Line ends mixed; a lone CR and everything after the Ctrl-Z are dropped.
    std::string bulletin;
    std::string printed;
    for (int n = 1; n <= 1000; ++n) {
        std::string line = rulerLine(n);
        if (n == 3) {
            bulletin += line.substr(0, 20) + "\r" + line.substr(20) + "\n";
        } else {
            bulletin += line + (n % 2 ? "\r\n" : "\n");
        }
        printed += line + "\r\n";
    }
    bulletin += "\x1a"
                "Not part of the bulletin\r\n";
    writeFile("LONG.TXT", bulletin);
    writeFile("SHORT.TXT", "A short second bulletin.\n");
    writeFile("QXDATA.DAT", configRecord("LONG.TXT", "The long one") +
                                configRecord("SHORT.TXT", "The short one"));

    PtyTerminal t = start();
    ASSERT_TRUE(showsAt(t, 9, 8, "The long one"));
    t.send(key::Enter);
    ASSERT_TRUE(showsAll(t, {
                                {0, 3, "╔═[■]═"},
                                {30, 3, " Bulletin Display "},
                                {71, 3, "1"},
                                {kTextX, kTextTop, rulerLine(1).substr(0, 76)},
                                {kTextX, kTextTop + 2, rulerLine(3).substr(0, 76)},
                                {kTextX, kTextBottom, rulerLine(18).substr(0, 76)},
                                {kVBarX, kTextTop, "▲"},
                                {kVBarX, kTextBottom, "▼"},
                                {2, 22, "◄"},
                                {75, 22, "►"},
                            }));

    // Keys, each as xterm sends it; the viewer is 76 x 18.
    t.send(key::Down);
    ASSERT_TRUE(topLine(t, 2));
    t.send(key::PgDn);  // a page is one row less than the height
    ASSERT_TRUE(topLine(t, 19));
    t.send(key::CtrlPgDn);  // 1000 - 18 lines down: the last line ends the page
    ASSERT_TRUE(topLine(t, 983));
    ASSERT_TRUE(showsAt(t, kTextX, kTextBottom, "Line 1000"));
    t.send(key::CtrlPgUp);
    ASSERT_TRUE(topLine(t, 1));
    t.send(key::Right);
    ASSERT_TRUE(showsAt(t, kTextX, kTextTop, rulerLine(1).substr(1, 76)));
    // The horizontal range ends at 133 - 76 = 57: the marker, then blanks past the line's end.
    t.send(key::End);
    ASSERT_TRUE(showsAt(t, kTextX, kTextTop, rulerLine(1).substr(57) + "  "));
    t.send(key::Home);
    ASSERT_TRUE(showsAt(t, kTextX, kTextTop, rulerLine(1).substr(0, 76)));

    // The wheel over the text scrolls three lines a notch.
    t.send(mouse::wheelDown(40, 12) + mouse::wheelDown(40, 12));
    ASSERT_TRUE(topLine(t, 7));
    t.send(mouse::wheelUp(40, 12));
    ASSERT_TRUE(topLine(t, 4));
    // The sideways wheel scrolls three columns a notch, and not up or down.
    t.send(mouse::wheelRight(40, 12) + mouse::wheelRight(40, 12));
    ASSERT_TRUE(showsAt(t, kTextX, kTextTop, rulerLine(4).substr(6, 70)));
    t.send(mouse::wheelLeft(40, 12));
    ASSERT_TRUE(showsAt(t, kTextX, kTextTop, rulerLine(4).substr(3, 73)));
    t.send(mouse::wheelLeft(40, 12));
    ASSERT_TRUE(showsAt(t, kTextX, kTextTop, rulerLine(4).substr(0, 76)));
    ASSERT_TRUE(topLine(t, 4));

    // The thumb, in the bar's first cell after the arrow, dragged to the last one: the end.
    ASSERT_TRUE(showsAt(t, kVBarX, kTextTop + 1, "■"));
    t.send(mouse::press(kVBarX, kTextTop + 1) + mouse::drag(kVBarX, kTextBottom - 1));
    ASSERT_TRUE(topLine(t, 983));
    ASSERT_TRUE(showsAt(t, kVBarX, kTextBottom - 1, "■"));
    // Dragged to the eighth of the sixteen cells, it shows the matching part of the text.
    const int cell = 8;
    t.send(mouse::drag(kVBarX, kTextTop + cell) + mouse::release(kVBarX, kTextTop + cell));
    ASSERT_TRUE(showsAt(t, kVBarX, kTextTop + cell, "■"));
    // Read the top line's number once the whole page shows it.
    int top = 0;
    auto pageSettled = [&] {
        auto number = [&](int y) {
            std::string s = t.text(kTextX, y, 9);
            int n = -1;
            if (s.starts_with("Line "))
                std::from_chars(s.data() + 5, s.data() + s.size(), n);
            return n;
        };
        top = number(kTextTop);
        return top > 0 && top != 983 && number(kTextBottom) == top + 17;
    };
    ASSERT_TRUE(t.waitFor(pageSettled)) << t.screen();
    double perCell = 982.0 / 15;
    EXPECT_GE(top - 1, (cell - 1.5) * perCell) << t.screen();
    EXPECT_LE(top - 1, (cell - 0.5) * perCell) << t.screen();

    // F3 appends one copy to the printer file: the file's bytes with CR LF line ends, up to
    // the Ctrl-Z. Printing ends before the next key is read, so the key shows it is done.
    t.send(key::F3);
    t.send(key::Down);
    ASSERT_TRUE(topLine(t, top + 1));
    std::string copy = readFile("printer.out");
    EXPECT_EQ(copy.size(), printed.size());
    EXPECT_TRUE(copy == printed)
        << "the printer got another text; first difference at byte "
        << std::mismatch(copy.begin(), copy.end(), printed.begin(), printed.end()).first -
               copy.begin();

    // Esc back to the list, the other bulletin opened with a double click, closed by the
    // close icon.
    t.send(key::Esc);
    ASSERT_TRUE(gone(t, "Bulletin Display"));
    ASSERT_TRUE(showsAt(t, 9, 9, "The short one"));
    t.send(mouse::click(20, 9) + mouse::click(20, 9));
    ASSERT_TRUE(showsAll(t, {{kTextX, kTextTop, "A short second bulletin. "}, {71, 3, "2"}}));
    t.send(mouse::click(3, 3));
    ASSERT_TRUE(gone(t, "Bulletin Display"));
    ASSERT_TRUE(showsAt(t, 31, 7, " Select Bulletin "));

    // Alt-X from a window closes it, the dialog and the program.
    t.send(key::Enter);
    ASSERT_TRUE(showsAll(t, {{kTextX, kTextTop, "A short second bulletin. "}, {71, 3, "3"}}));
    t.send(key::alt('x'));
    EXPECT_TRUE(endsRestored(t, 0));
    EXPECT_EQ(readFile("printer.out").size(), printed.size()) << "printed once only";
}

TEST_F(JourneyTest, WideBulletinZoomedOnALargeTerminalWithBoxesThenQuitFromTheList)
{
    std::vector<std::string> lines;
    for (int n = 1; n <= 60; ++n)
        lines.push_back(rulerLine(n));
    writeFile("WIDE.TXT", textLines(lines, "\r\n"));
    writeFile("QXDATA.DAT", configRecord("WIDE.TXT", "Regional figures (wide)"));

    PtyOptions options;
    options.cols = 132;
    options.rows = 43;
    PtyTerminal t = start({}, options);
    // The dialog centred on the 132 x 41 desktop.
    ASSERT_TRUE(
        showsAll(t, {{33, 16, "╔"}, {35, 17, "Regional figures (wide)"}, {0, 42, " Alt-X Quit"}}));
    t.send(key::Enter);
    // The window keeps its place at the top left, whatever the screen's size.
    std::vector<Expect> unzoomed = {
        {0, 3, "╔═[■]═"},
        {kTextX, kTextTop, rulerLine(1).substr(0, 76)},
        {kTextX, kTextBottom, rulerLine(18).substr(0, 76)},
        {77, 3, "╗░"},
        {78, 10, "░"},
        {77, 22, "┘"},
        {0, 23, "░"},
    };
    ASSERT_TRUE(showsAll(t, unzoomed));

    // The zoom icon: the window fills the desktop and the viewer follows it, 130 x 39.
    ASSERT_TRUE(showsAt(t, 73, 3, "[↑]"));
    t.send(mouse::click(74, 3));
    ASSERT_TRUE(
        showsAll(t, {
                        {0, 1, "╔═[■]═"},
                        {131, 1, "╗"},
                        // Row 2 passes under the header line " QUILLORY " in columns 35 to 44.
                        {1, 2, rulerLine(1).substr(0, 34)},
                        {1, 3, rulerLine(2).substr(0, 130)},
                        {1, 40, rulerLine(39).substr(0, 130)},
                        {131, 41, "┘"},
                    }));
    EXPECT_TRUE(t.find("Bulletin Display")) << t.screen();

    // And back to its place and size.
    ASSERT_TRUE(showsAt(t, 127, 1, "[↕]"));
    t.send(mouse::click(128, 1));
    ASSERT_TRUE(showsAll(t, unzoomed));

    // Help over the window; Esc closes it and the window is as it was.
    t.send(key::F1);
    ASSERT_TRUE(
        showsAll(t, {{12, 7, "╔"}, {14, 9, "Use up/down arrow keys and PgUp/PgDn to scroll."}}));
    t.send(key::Esc);
    ASSERT_TRUE(gone(t, "Use up/down arrow keys"));
    ASSERT_TRUE(showsAll(t, unzoomed));
    // About, centred on the large desktop: (132 - 31) / 2 = 50, 1 + (41 - 15) / 2 = 14.
    t.send(key::F10);
    ASSERT_TRUE(showsAll(t, {{50, 14, "╔"}, {80, 28, "╝"}}));
    ASSERT_TRUE(shows(t, "About Quillory"));
    t.send(key::Enter);
    ASSERT_TRUE(gone(t, "About Quillory"));
    ASSERT_TRUE(showsAll(t, unzoomed));

    t.send(key::Esc);
    ASSERT_TRUE(gone(t, "Bulletin Display"));
    ASSERT_TRUE(showsAt(t, 35, 17, "Regional figures (wide)"));
    t.send(key::alt('x'));
    EXPECT_TRUE(endsRestored(t, 0));
}

TEST_F(JourneyTest, EscapeSequencesInTheDataAreShownAsGlyphsAndNeverObeyed)
{
    // Set the title, clear the screen, leave the alternate screen and hide the cursor, were
    // they obeyed.
    writeFile("ESC.TXT",
              "Before \x1b]0;owned\x07 after\n\x1b[2J\x1b[31mred?\n\x1b[?1049l\x1b[?25lend\n");
    writeFile("QXDATA.DAT", configRecord("ESC.TXT", "Title \x1b]2;t\x07 here"));

    PtyTerminal t = start();
    ASSERT_TRUE(showsAt(t, 9, 8, "Title ←]2;t• here"));
    t.send(key::Enter);
    ASSERT_TRUE(showsAll(t, {
                                {kTextX, kTextTop, "Before ←]0;owned• after "},
                                {kTextX, kTextTop + 1, "←[2J←[31mred? "},
                                {kTextX, kTextTop + 2, "←[?1049l←[?25lend "},
                                // Nothing cleared the screen or left it.
                                {0, 1, "░░░"},
                                {0, 3, "╔═[■]═"},
                            }));
    EXPECT_FALSE(t.titleSet()) << "title set to \"" << t.title() << "\"";
    EXPECT_TRUE(t.alternateScreen()) << t.terminalState();
    EXPECT_EQ(t.output().find("\x1b]"), std::string::npos) << "an OSC sequence was sent";

    t.send(key::alt('x'));
    EXPECT_TRUE(endsRestored(t, 0));
    EXPECT_FALSE(t.titleSet()) << "title set to \"" << t.title() << "\"";
}

}  // namespace
}  // namespace e2e
