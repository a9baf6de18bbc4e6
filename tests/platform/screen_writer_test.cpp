// The screen writer against the model terminal (tests/support/model_terminal), given the codes
// here: whatever it sends must leave that terminal showing exactly the new buffer, and a moved
// band of rows must go by scrolling, not by rewriting it.

#include "platform/screen_writer.h"

#include "platform/text_decoding.h"
#include "support/model_terminal/model_terminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>

namespace {

using platform::Cell;
using platform::ScreenBuffer;
using platform::ScreenWriter;
using platform::TerminalCodes;
using test::ansiCodes;
using test::fakeCodes;
using test::ModelTerminal;

constexpr std::uint8_t kLine = 0xC4;  // a glyph that needs the alternate character set: 'q'

std::string csi(int n, char final) { return "\x1b[" + std::to_string(n) + final; }

std::string picture(const ScreenBuffer& s)
{
    std::string out;
    for (int y = 0; y < s.height(); ++y) {
        out += s.rowText(y);
        out += '\n';
    }
    return out;
}

// A window of text lines: a frame column each side, a scroll bar whose thumb follows `first`.
ScreenBuffer viewer(int w, int h, int first)
{
    ScreenBuffer s(w, h);
    s.fill(Cell{'.', 0x17});
    for (int y = 1; y < h - 1; ++y) {
        s.at(0, y) = Cell{'|', 0x1F};
        s.at(w - 1, y) =
            Cell{static_cast<std::uint8_t>(y == 1 + first % (h - 2) ? '#' : ':'), 0x31};
        const int line = first + y;
        for (int x = 1; x < w - 1; ++x)
            s.at(x, y) = Cell{
                static_cast<std::uint8_t>(x <= 3 + line % 37 ? 'a' + (line * 7 + x) % 26 : ' '),
                0x1E};
    }
    for (int x = 0; x < w; ++x)
        s.at(x, 0) = s.at(x, h - 1) = Cell{kLine, 0x9F};
    return s;
}

ScreenBuffer randomScreen(int w, int h, unsigned seed)
{
    std::mt19937 rnd(seed);
    ScreenBuffer s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned r = rnd();
            s.at(x, y) = Cell{static_cast<std::uint8_t>(r % 5 == 0 ? kLine : 'A' + r % 3),
                              static_cast<std::uint8_t>((r >> 8) % 4 * 0x31)};
        }
    return s;
}

struct Step {
    const char* name;
    std::function<ScreenBuffer()> before, after;
};

TEST(ScreenWriter, LeavesTheTerminalShowingTheNewBuffer)
{
    // clang-format off
    const Step steps[] = {
        {"nothing to something", [] { return ScreenBuffer(); }, [] { return viewer(40, 12, 0); }},
        {"one line down", [] { return viewer(40, 12, 0); }, [] { return viewer(40, 12, 1); }},
        {"three lines up", [] { return viewer(40, 12, 9); }, [] { return viewer(40, 12, 6); }},
        {"a page down, one line kept", [] { return viewer(40, 12, 0); }, [] { return viewer(40, 12, 9); }},
        {"everything new", [] { return randomScreen(30, 8, 1); }, [] { return randomScreen(30, 8, 2); }},
        {"text to noise", [] { return viewer(30, 8, 3); }, [] { return randomScreen(30, 8, 3); }},
        {"a new size", [] { return viewer(30, 8, 3); }, [] { return viewer(44, 10, 3); }},
    };
    // clang-format on
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ScreenWriter writer(fakeCodes());
        ScreenBuffer before = step.before();
        ScreenBuffer after = step.after();
        ModelTerminal term(std::max(before.width(), after.width()),
                           std::max(before.height(), after.height()));
        if (before.width() > 0) {
            term = ModelTerminal(before.width(), before.height());
            term.apply(writer.update(before));
            ASSERT_EQ(picture(term.screen()), picture(before));
            if (after.width() != before.width())
                term = ModelTerminal(after.width(), after.height()), writer.invalidate();
        }
        term.apply(writer.update(after));
        EXPECT_EQ(picture(term.screen()), picture(after));
        EXPECT_TRUE(term.shows(after)) << term.describe(after);
    }
}

TEST(ScreenWriter, SendsNothingWhenNothingChanged)
{
    ScreenWriter writer(fakeCodes());
    writer.update(viewer(40, 12, 4));
    EXPECT_EQ(writer.update(viewer(40, 12, 4)), "");
}

TEST(ScreenWriter, ScrollsAMovedBandInsteadOfRewritingIt)
{
    for (int shift : {1, -1, 4}) {
        SCOPED_TRACE("shift " + std::to_string(shift));
        ScreenWriter writer(fakeCodes());
        ModelTerminal term(80, 25);
        term.apply(writer.update(viewer(80, 25, 10)));
        const std::string bytes = writer.update(viewer(80, 25, 10 + shift));
        term.apply(bytes);
        EXPECT_TRUE(term.shows(viewer(80, 25, 10 + shift)))
            << term.describe(viewer(80, 25, 10 + shift));
        // Rewriting the moved text would take several hundred bytes for each line it moved;
        // scrolling needs the lines brought in and the thumb.
        EXPECT_LT(bytes.size(), static_cast<std::size_t>(90 * std::abs(shift) + 120)) << bytes;
    }
}

TEST(ScreenWriter, RowsScrolledInTakeTheBackgroundMostOfTheirBlanksWant)
{
    // Rows of text; the next line down brings in a row whose end is blank in the colours
    // given, which a terminal with background colour erase fills the new row with.
    const struct {
        const char* what;
        std::vector<std::pair<int, std::uint8_t>> blanks;  // (count, attribute)
        int background;                                    // of the colours set; -1: none
    } cases[] = {
        {"all in one colour", {{20, 0x27}}, 2},
        {"most in one", {{5, 0x37}, {12, 0x27}, {3, 0x47}}, 2},
        {"a tie: the lower attribute", {{10, 0x47}, {10, 0x37}}, 3},
        {"blanks with a flag set do not count", {{10, 0xA7}, {8, 0x57}}, 5},
        {"too few to be worth a change of colours", {{7, 0x27}}, -1},
        {"none", {}, -1},
    };
    auto screen = [](int first, const std::vector<std::pair<int, std::uint8_t>>& blanks) {
        ScreenBuffer s(40, 10);
        for (int y = 0; y < 10; ++y) {
            const int line = first + y;
            for (int x = 0; x < 40; ++x)
                s.at(x, y) = Cell{static_cast<std::uint8_t>('a' + (line * 7 + x) % 26), 0x07};
        }
        int x = 0;
        for (const auto& [count, attr] : blanks)
            for (int i = 0; i < count; ++i)
                s.at(x++, 9) = Cell{' ', attr};
        return s;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenWriter writer(fakeCodes());
        ModelTerminal term(40, 10);
        term.apply(writer.update(screen(0, {})));
        const ScreenBuffer next = screen(1, c.blanks);
        const std::string bytes = writer.update(next);
        term.apply(bytes);
        EXPECT_TRUE(term.shows(next)) << term.describe(next);
        const std::size_t scroll = bytes.find('\n');
        ASSERT_NE(scroll, std::string::npos) << bytes;
        const std::string before = bytes.substr(0, scroll);
        for (int bg = 2; bg <= 5; ++bg)
            EXPECT_EQ(before.find(csi(bg, 'b')) != std::string::npos, bg == c.background)
                << bg << ": " << before;
    }
}

TEST(ScreenWriter, TakesRowsOutsideTheChangedSpanAsTheyWereOnlyForTheSameBuffer)
{
    ScreenWriter writer(fakeCodes());
    ModelTerminal term(40, 12);
    ScreenBuffer screen = viewer(40, 12, 0);
    term.apply(writer.update(screen));
    const ScreenBuffer lineDown = viewer(40, 12, 1);
    for (int y = 3; y < 5; ++y)
        std::copy(&lineDown.at(0, y), &lineDown.at(0, y) + 40, &screen.at(0, y));
    term.apply(writer.update(screen, false, 0, 0, platform::Area{3, 5}));
    EXPECT_TRUE(term.shows(screen)) << term.describe(screen);
    for (int x = 10; x < 20; ++x)
        screen.at(x, 7) = Cell{'#', 0x4E};
    term.apply(writer.update(screen, false, 0, 0, platform::Area{7, 8, 10, 20}));
    EXPECT_TRUE(term.shows(screen)) << term.describe(screen);
    // Another buffer shown in between: what the span leaves out is compared again.
    const ScreenBuffer other = randomScreen(40, 12, 4);
    term.apply(writer.update(other));
    ASSERT_TRUE(term.shows(other)) << term.describe(other);
    term.apply(writer.update(screen, false, 0, 0, platform::Area{0, 0}));
    EXPECT_TRUE(term.shows(screen)) << term.describe(screen);
}

TEST(ScreenWriter, StartsOverAfterInvalidate)
{
    ScreenWriter writer(fakeCodes());
    writer.update(viewer(20, 6, 0));
    writer.invalidate();
    ModelTerminal term(20, 6);
    term.paint(randomScreen(20, 6, 9));  // disturbed behind the writer's back
    term.apply(writer.update(viewer(20, 6, 0)));
    EXPECT_TRUE(term.shows(viewer(20, 6, 0))) << term.describe(viewer(20, 6, 0));
}

}  // namespace

namespace {

TEST(ScreenWriter, ErasesARunOfBlanksInsteadOfWritingIt)
{
    ScreenBuffer before(60, 3);
    before.fill(Cell{'x', 0x1E});
    ScreenBuffer after = before;
    for (int x = 5; x < 45; ++x)
        after.at(x, 1) = Cell{' ', 0x1E};
    after.at(50, 1) = Cell{'y', 0x1E};
    ScreenWriter writer(fakeCodes());
    ModelTerminal term(60, 3);
    term.apply(writer.update(before));
    const std::string bytes = writer.update(after);
    term.apply(bytes);
    EXPECT_EQ(picture(term.screen()), picture(after));
    EXPECT_NE(bytes.find(csi(40, 'X')), std::string::npos) << bytes;  // the first blank too
    EXPECT_LT(bytes.size(), 25u) << "40 blanks cost far less than 40 bytes";

    // With a style that has flags (bold, reverse) the blanks are written: an erase would not
    // show them as such.
    ScreenBuffer flagged = before;
    for (int x = 5; x < 45; ++x)
        flagged.at(x, 1) = Cell{' ', 0x9E};
    term.apply(writer.update(before));
    const std::string plain = writer.update(flagged);
    term.apply(plain);
    EXPECT_EQ(picture(term.screen()), picture(flagged));
    EXPECT_EQ(plain.find('X'), std::string::npos) << plain;
}

// Cells of a row of Unicode text, as the bulletin window draws them: wide characters with
// their right half, a combining mark in the cell of its base. (The characters here have no
// CP437 byte, which the fake terminal would show as '?'.)
void putText(ScreenBuffer& s, int x, int y, std::u32string_view text, std::uint8_t attr)
{
    for (char32_t c : text) {
        const int width = platform::charWidth(c);
        if (width == 0) {
            Cell& prev = s.at(x - 1, y);
            prev.ch = platform::clusterGlyph(platform::glyphChars(prev.ch) + c, false);
            continue;
        }
        s.at(x++, y) = Cell{platform::glyphOf(c, width == 2), attr};
        if (width == 2)
            s.at(x++, y) = Cell{platform::kWideRight, attr};
    }
}

TEST(ScreenWriter, WideCharactersAndCombiningMarksOnAUnicodeTerminal)
{
    auto screen = [](std::u32string_view row0, std::u32string_view row1) {
        ScreenBuffer s(12, 3);
        s.fill(Cell{'.', 0x17});
        putText(s, 0, 0, row0, 0x17);
        putText(s, 1, 1, row1, 0x1E);
        s.settleWide();
        return s;
    };
    const std::vector<std::pair<const char*, ScreenBuffer>> steps = {
        {"wide and combined", screen(U"ab\u4E2D\u6587c", U"x\u0301\u0151\U0001F600")},
        {"shifted by one cell", screen(U"\u4E2D\u6587cd", U"xx\u0301\u0151\U0001F600")},
        {"narrow over the left half", screen(U"a\u6587cd", U"xe\u0151\u0151\U0001F600")},
        {"wide over two narrow", screen(U"\u4E2D\u4E2D\u4E2D\u4E2D\u4E2D\u4E2D", U"\U0001F600")},
        {"the same again", screen(U"\u4E2D\u4E2D\u4E2D\u4E2D\u4E2D\u4E2D", U"\U0001F600")},
        // Only the left half differs: its right half is the same cell as before.
        {"another wide last", screen(U"\u4E2D\u4E2D\u4E2D\u4E2D\u4E2D\u6587", U"\U0001F600")},
    };
    // With the plain codes, and with the relative moves that weigh columns of short runs.
    for (TerminalCodes codes : {fakeCodes(), ansiCodes()}) {
        codes.unicode = true;
        ScreenWriter writer(std::move(codes));
        ModelTerminal term(12, 3);
        term.unicode = true;
        for (const auto& [name, after] : steps) {
            SCOPED_TRACE(name);
            const std::string& bytes = writer.update(after);
            term.apply(bytes);
            EXPECT_TRUE(term.shows(after)) << term.describe(after) << "\n"
                                           << after.rowUtf8(0) << "|" << after.rowUtf8(1);
            if (std::string(name) == "the same again") {
                EXPECT_EQ(bytes, "");
            }
        }
    }
}

TEST(ScreenWriter, ScreenKeepsOnlyWholeWideCharacters)
{
    ScreenBuffer s(6, 1);
    putText(s, 0, 0, U"\u4E2D\u6587\u5B57", 0x07);
    s.at(1, 0).ch = 'x';  // a view drew over the right half of the first
    s.at(4, 0).ch = 'y';  // and over the left half of the last
    s.settleWide();
    EXPECT_EQ(s.rowUtf8(0), " x\u6587y ");  // U+6587 is whole; the cut halves are blanks
    // Without Unicode each cell shows '?'.
    TerminalCodes codes = fakeCodes();
    ScreenWriter writer(std::move(codes));
    ModelTerminal term(6, 1);
    term.apply(writer.update(s));
    EXPECT_EQ(term.screen().rowText(0), " x??y ");
}

TEST(ScreenWriter, SettlingThePaintedColumnsAloneEndsAsSettlingTheWholeRow)
{
    // Columns written over: a left half, a right half, the first right half, two and a half.
    for (auto [from, to] : {std::pair{2, 3}, {3, 4}, {1, 2}, {4, 7}}) {
        SCOPED_TRACE(std::to_string(from) + ".." + std::to_string(to));
        // Only the middle row holds wide characters: the rows of CP437 around it must not
        // hide it.
        ScreenBuffer s(10, 3);
        putText(s, 0, 0, U"abcdefghij", 0x07);
        putText(s, 0, 1, U"\u4E2D\u6587\u5B57\u4E2D\u6587", 0x07);
        putText(s, 0, 2, U"klmnopqrst", 0x07);
        for (int y = 0; y < 3; ++y)
            for (int x = from; x < to; ++x)
                s.at(x, y).ch = 'x';
        ScreenBuffer whole = s;
        whole.settleWide();
        EXPECT_TRUE(s.settleWide(0, 3, from, to));
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(s.rowUtf8(y), whole.rowUtf8(y));
    }
}

struct ByteCase {
    const char* name;
    std::function<void(ScreenBuffer&)> change;
    std::string bytes;  // exactly what the change costs
};

TEST(ScreenWriter, SendsTheShortestCodesForSmallChanges)
{
    // Every cell white on blue but the last, so that the style in force afterwards is known.
    ScreenBuffer before(40, 15);
    before.fill(Cell{'.', 0x17});
    before.at(39, 14) = Cell{'.', 0x16};
    // clang-format off
    const ByteCase cases[] = {
        {"both colours change: one SGR", [](ScreenBuffer& s) { s.at(5, 2) = Cell{'a', 0x23}; }, "\x1b[3;6H\x1b[33;42ma"},
        {"a full style: one SGR", [](ScreenBuffer& s) { s.at(5, 2) = Cell{'a', 0xA3}; }, "\x1b[3;6H\x1b[0;7;33;42ma"},
        {"the next row, one column left", [](ScreenBuffer& s) { s.at(5, 2) = s.at(5, 3) = Cell{'a', 0x16}; },
         "\x1b[3;6Ha\n\ba"},
        {"rows down to column 0", [](ScreenBuffer& s) { s.at(5, 2) = s.at(0, 6) = Cell{'a', 0x16}; },
         "\x1b[3;6Ha\x1b[4B\ra"},
        {"the next row, columns right", [](ScreenBuffer& s) { s.at(15, 12) = s.at(18, 13) = Cell{'a', 0x16}; },
         "\x1b[13;16Ha\n\x1b[2Ca"},
        {"a column in one style and a block in another, each in one go",
         [](ScreenBuffer& s) {
             for (int y = 1; y <= 4; ++y) {
                 s.at(0, y) = Cell{'|', 0x12};
                 for (int x = 5; x < 9; ++x)
                     s.at(x, y) = Cell{'b', 0x13};
             }
         },
         "\x1b[2;6H\x1b[33mbbbb\n\b\b\b\bbbbb\n\b\b\b\bbbbb\n\b\b\b\bbbbb\x1b[3A\r\x1b[32m|\n\r|\n\r|\n\r|"},
        {"a row in the colours in force before one in others",
         [](ScreenBuffer& s) {
             s.at(5, 2) = Cell{'a', 0x23};
             s.at(5, 6) = Cell{'b', 0x16};
         },
         "\x1b[7;6Hb\x1b[4A\b\x1b[33;42ma"},
        {"a row up: a reverse index",
         [](ScreenBuffer& s) {
             s.at(5, 5) = Cell{'a', 0x23};
             s.at(5, 6) = Cell{'b', 0x16};
         },
         "\x1b[7;6Hb\x1bM\b\x1b[33;42ma"},
        {"far: the absolute move", [](ScreenBuffer& s) { s.at(5, 2) = s.at(30, 8) = Cell{'a', 0x16}; },
         "\x1b[3;6Ha\x1b[9;31Ha"},
        {"two styles on the same rows: one style's cells, then the other's",
         [](ScreenBuffer& s) {
             s.at(5, 2) = s.at(5, 3) = Cell{'a', 0x13};
             s.at(30, 2) = s.at(30, 3) = Cell{'b', 0x12};
         },
         "\x1b[3;6H\x1b[33ma\n\ba\x1b[3;31H\x1b[32mb\n\bb"},
    };
    // clang-format on
    for (const ByteCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenWriter writer(ansiCodes());
        ModelTerminal term(40, 15);
        term.apply(writer.update(before));
        ScreenBuffer after = before;
        c.change(after);
        const std::string bytes = writer.update(after);
        term.apply(bytes);
        EXPECT_TRUE(term.shows(after)) << term.describe(after);
        EXPECT_EQ(bytes, c.bytes);
    }
}

// A list scrolled by one: the digits of its titles change on every row, in the list's colours
// and on the bar's row in the bar's, and a scroll bar's thumb moves beside them.
TEST(ScreenWriter, AStyleThatChangesAgainGoesLast)
{
    ScreenBuffer screen(40, 12);
    screen.fill(Cell{'.', 0x17});
    auto list = [&](int first, bool thumbDown) {
        for (int y = 0; y < 5; ++y) {
            const std::uint8_t attr = y == 4 ? 0x2F : 0x30;
            putText(screen, 2, 2 + y, std::u32string(U"item ") + char32_t(U'0' + (first + y) % 10),
                    attr);
        }
        const std::uint32_t thumb = '#', track = ':';
        screen.at(30, 3) = Cell{thumbDown ? track : thumb, 0x13};
        screen.at(30, 4) = Cell{thumbDown ? thumb : track, 0x13};
    };
    ScreenWriter writer(ansiCodes());
    ModelTerminal term(40, 12);
    list(0, false);
    term.apply(writer.update(screen));
    list(1, false);
    term.apply(writer.update(screen));
    list(2, true);  // the thumb moves too
    const std::string bytes = writer.update(screen);
    term.apply(bytes);
    EXPECT_TRUE(term.shows(screen)) << term.describe(screen);
    // The thumb's colours did not change the last time: they go between the bar's (in force)
    // and the list's, which the next scroll changes again, instead of last, where moving
    // straight up from the bar would have been a byte shorter.
    EXPECT_EQ(bytes, "\b6\x1b[4;31H\x1b[33;41m:\n\b#\x1b[3;8H\x1b[30;43m2\n\b3\n\b4\n\b5");
}

TEST(ScreenWriter, KeepsTheScrollingRegionForTheNextLine)
{
    ScreenWriter writer(ansiCodes());
    ModelTerminal term(80, 25);
    term.apply(writer.update(viewer(80, 25, 10)));
    const std::string first = writer.update(viewer(80, 25, 11));
    term.apply(first);
    ASSERT_TRUE(term.shows(viewer(80, 25, 11))) << term.describe(viewer(80, 25, 11));
    EXPECT_NE(first.find("\x1b[2;24r\x1b[S"), std::string::npos) << first;
    // The same band again: no region, one scroll code wherever the cursor is.
    const std::string second = writer.update(viewer(80, 25, 12));
    term.apply(second);
    EXPECT_TRUE(term.shows(viewer(80, 25, 12))) << term.describe(viewer(80, 25, 12));
    EXPECT_EQ(second.find("24r"), std::string::npos) << second;
    EXPECT_NE(second.find("m\x1b[S"), std::string::npos) << second;  // after the blanks' colours
    // A move out of the band below it cannot go by rows down, which stop at its margin.
    ScreenBuffer below = viewer(80, 25, 12);
    below.at(3, 23) = Cell{'z', 0x1E};
    below.at(3, 24) = Cell{'z', 0x9F};
    term.apply(writer.update(below));
    EXPECT_TRUE(term.shows(below)) << term.describe(below);
}

TEST(ScreenWriter, ACharacterTypedAtTheShownCursorNeedsNoColours)
{
    ScreenBuffer field(40, 15);
    field.fill(Cell{'.', 0x17});
    for (int x = 10; x < 20; ++x)
        field.at(x, 5) = Cell{' ', 0x30};
    ScreenWriter writer(ansiCodes());
    ModelTerminal term(40, 15);
    term.apply(writer.update(field, true, 10, 5));
    ScreenBuffer typed = field;
    typed.at(10, 5) = Cell{'x', 0x30};
    const std::string bytes = writer.update(typed, true, 11, 5);
    term.apply(bytes);
    EXPECT_TRUE(term.shows(typed)) << term.describe(typed);
    EXPECT_EQ(bytes, "x");
}

}  // namespace

namespace {

// A window inside a desktop: desktop columns either side, a frame, a scroll bar whose thumb
// moves only every tenth line, a status row below.
ScreenBuffer desktopWindow(int w, int h, int first, char status = 's')
{
    ScreenBuffer s = viewer(w - 8, h - 2, 0);
    ScreenBuffer out(w, h);
    out.fill(Cell{'%', 0x70});
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            out.at(x + 3, y) = s.at(x, y);
    const ScreenBuffer text = viewer(w - 8, h - 2, first);
    for (int y = 1; y < s.height() - 1; ++y) {
        for (int x = 1; x < s.width() - 1; ++x)
            out.at(x + 3, y) = text.at(x, y);
        out.at(3 + s.width() - 1, y) =
            Cell{static_cast<std::uint8_t>(y == 1 + first / 10 ? '#' : ':'), 0x31};
    }
    for (int x = 0; x < w; ++x)
        out.at(x, h - 1) = Cell{static_cast<std::uint8_t>(status), 0x70};
    return out;
}

TerminalCodes marginCodes()
{
    TerminalCodes c = ansiCodes();
    c.leftRightMargins = [](int l, int r) {
        return "\x1b[" + std::to_string(l + 1) + ";" + std::to_string(r + 1) + "s";
    };
    c.marginsReset = "\x1b[s";
    return c;
}

// The writer learns of the margins after it is built, as from the terminal's answer.
void useMargins(ScreenWriter& writer)
{
    TerminalCodes c = marginCodes();
    writer.useLeftRightMargins(std::move(c.leftRightMargins), std::move(c.marginsReset));
}

TEST(ScreenWriter, ScrollsBetweenMarginsWhereOnlyTheirColumnsChange)
{
    // Without background colour erase the lines brought in are unknown between the margins.
    for (bool bce : {true, false}) {
        SCOPED_TRACE(bce ? "background colour erase" : "no background colour erase");
        TerminalCodes codes = ansiCodes();
        codes.backColorErase = bce;
        ScreenWriter writer(std::move(codes));
        useMargins(writer);
        ModelTerminal term(60, 20);
        term.apply(writer.update(desktopWindow(60, 20, 20)));
        // Down (the columns that change: the frame, the scroll bar and the lines' common blank end
        // stay), down again, three up, a change beside the margins, then a page.
        struct Move {
            int first;
            char status;
        };
        const Move moves[] = {{21, 's'}, {22, 's'}, {19, 's'}, {19, 't'},
                              {20, 't'}, {37, 't'}, {38, 'u'}};
        std::size_t bytesDown = 0;
        for (const Move& m : moves) {
            SCOPED_TRACE("first line " + std::to_string(m.first) + ", status " + m.status);
            const ScreenBuffer next = desktopWindow(60, 20, m.first, m.status);
            const std::string bytes = writer.update(next);
            term.apply(bytes);
            EXPECT_EQ(picture(term.screen()), picture(next));
            EXPECT_TRUE(term.shows(next)) << term.describe(next);
            if (m.first == 21 && bce) {
                EXPECT_NE(bytes.find("\x1b[2;17r\x1b[5;43s\x1b[S"), std::string::npos) << bytes;
            }
            if (m.first == 22)
                bytesDown = bytes.size();
        }
        // The second line down needs no margins again: the scroll and the new line's text.
        if (bce) {
            EXPECT_LE(bytesDown, static_cast<std::size_t>(3 + 4 + 3 + (22 + 17) % 37 + 1));
        }
        writer.invalidate();
        ModelTerminal fresh(60, 20);
        fresh.left = 10;  // left behind by the program before
        const std::string again = writer.update(desktopWindow(60, 20, 38, 'u'));
        fresh.apply(again);
        EXPECT_TRUE(fresh.shows(desktopWindow(60, 20, 38, 'u')))
            << fresh.describe(desktopWindow(60, 20, 38, 'u'));
    }
}

TEST(ScreenWriter, MarginsNarrowAgainAfterAThumbMoveWidenedThem)
{
    ScreenWriter writer(ansiCodes());
    useMargins(writer);
    ModelTerminal term(60, 20);
    term.apply(writer.update(desktopWindow(60, 20, 27)));
    std::string bytes;
    for (int first = 28; first <= 32; ++first) {  // the thumb moves at 30
        SCOPED_TRACE("first line " + std::to_string(first));
        const ScreenBuffer next = desktopWindow(60, 20, first);
        bytes = writer.update(next);
        term.apply(bytes);
        ASSERT_TRUE(term.shows(next)) << term.describe(next);
    }
    // The scroll and the new line's text, as for any line down: the scroll bar stays.
    EXPECT_LE(bytes.size(), static_cast<std::size_t>(3 + 4 + 3 + (32 + 17) % 37 + 1)) << bytes;
}

// A list of `count` titles that differ only in their numbers, inside a frame on a desktop,
// rows 2..2+rows-1 from title `top` on, the bar on title `bar`, and a scroll bar whose thumb
// follows the bar.
ScreenBuffer titleList(int top, int bar, int count = 20, int rows = 8)
{
    ScreenBuffer s(50, 14);
    s.fill(Cell{'.', 0x17});
    for (int y = 1; y <= rows + 2; ++y)
        for (int x = 5; x <= 40; ++x)
            s.at(x, y) = Cell{static_cast<std::uint8_t>(x == 5 || x == 40 ? '|' : ' '), 0x3F};
    for (int i = 0; i < rows; ++i) {
        const int item = top + i, y = 2 + i;
        const std::uint8_t attr = item == bar ? 0x2F : 0x30;
        char title[40];
        std::snprintf(title, sizeof title, " Notice %02d of the staff", item + 1);
        const int length = static_cast<int>(std::strlen(title));
        for (int x = 6; x < 39; ++x)
            s.at(x, y) = Cell{static_cast<std::uint8_t>(x - 6 < length ? title[x - 6] : ' '), attr};
        const bool thumb = i == bar * (rows - 1) / (count - 1);
        s.at(39, y) = Cell{static_cast<std::uint8_t>(thumb ? '#' : ':'), 0x13};
    }
    return s;
}

// A list's titles that differ only in their numbers: scrolled, whole rows never match, but the
// columns of the numbers do, and scroll between margins.
TEST(ScreenWriter, ScrollsTheColumnsThatMoveWhereWholeRowsDoNot)
{
    ScreenWriter narrow(ansiCodes()), whole(ansiCodes());
    useMargins(narrow);
    ModelTerminal narrowTerm(50, 14), wholeTerm(50, 14);
    std::size_t narrowBytes = 0, wholeBytes = 0;
    for (int top = 0; top <= 10; ++top) {
        SCOPED_TRACE("top title " + std::to_string(top));
        const ScreenBuffer next = titleList(top, top + 7);
        const std::string sent = narrow.update(next);
        narrowTerm.apply(sent);
        ASSERT_TRUE(narrowTerm.shows(next)) << narrowTerm.describe(next);
        const std::string rows = whole.update(next);
        wholeTerm.apply(rows);
        ASSERT_TRUE(wholeTerm.shows(next)) << wholeTerm.describe(next);
        if (top == 0)
            continue;
        narrowBytes += sent.size();
        wholeBytes += rows.size();
        EXPECT_EQ(sent.find("staff"), std::string::npos) << sent;
        // Like the scroll before it: the numbers' columns scroll (the bar's colours in
        // force), the bar's number changes, and the row brought in takes its number and a
        // blank in the list's colours.
        if (top == 3) {
            EXPECT_EQ(sent, "\x1b[S\b1\x1bM\b\b\x1b[30;43m10 ");
        }
    }
    EXPECT_LT(narrowBytes * 100, wholeBytes * 85) << narrowBytes << " against " << wholeBytes;
}

// The framework says which rows moved: they scroll even where every row also changes beside
// them (here the window's left frame column, on each line down), which neither the whole rows'
// hashes nor the repeated scroll would find. Between margins where the terminal has them,
// at the whole width otherwise; either way the terminal ends up showing the buffer.
TEST(ScreenWriter, ScrollsTheRowsTheFrameworkSaysMoved)
{
    auto window = [](int first) {
        ScreenBuffer s = desktopWindow(60, 20, first);
        for (int y = 1; y < 17; ++y)
            s.at(3, y) = Cell{static_cast<std::uint8_t>('0' + first % 10), 0x1F};
        return s;
    };
    for (bool margins : {true, false}) {
        SCOPED_TRACE(margins ? "margins" : "no margins");
        ScreenWriter told(ansiCodes()), guessing(ansiCodes());
        if (margins) {
            useMargins(told);
            useMargins(guessing);
        }
        ModelTerminal toldTerm(60, 20), guessingTerm(60, 20);
        toldTerm.apply(told.update(window(20)));
        guessingTerm.apply(guessing.update(window(20)));
        std::size_t toldBytes = 0, guessedBytes = 0;
        int was = 20;
        for (int first : {21, 22, 23, 22}) {
            SCOPED_TRACE("first line " + std::to_string(first));
            const ScreenBuffer next = window(first);
            const platform::MovedRows moved{{1, 17, 4, 54}, first - was};
            was = first;
            const std::string sent = told.update(next, false, 0, 0, {}, moved);
            toldTerm.apply(sent);
            ASSERT_TRUE(toldTerm.shows(next)) << toldTerm.describe(next);
            const std::string plain = guessing.update(next);
            guessingTerm.apply(plain);
            ASSERT_TRUE(guessingTerm.shows(next)) << guessingTerm.describe(next);
            toldBytes += sent.size();
            guessedBytes += plain.size();
        }
        // Each key rewrites 16 lines without the scroll; with it, the line brought in and 16
        // frame cells.
        EXPECT_LT(toldBytes * 3, guessedBytes) << toldBytes << " against " << guessedBytes;
    }
}

// Closing a window over the desktop's pattern: where the terminal repeats (REP), each run of
// the pattern goes out as one character and the repeat. Runs that reach the last column, or
// end just before it, in one style or beside another, leave the terminal showing the buffer.
TEST(ScreenWriter, RepeatsARunOfOneGlyphWhereTheTerminalDoes)
{
    auto desktop = [](int w, int h) {
        ScreenBuffer s(w, h);
        s.fill(Cell{'%', 0x70});
        return s;
    };
    ScreenWriter repeating(ansiCodes()), plain(ansiCodes());
    repeating.useRepeat([](int n) { return csi(n, 'b'); });
    ModelTerminal term(60, 20), plainTerm(60, 20);
    term.repeats = true;
    term.apply(repeating.update(desktopWindow(60, 20, 20)));
    plainTerm.apply(plain.update(desktopWindow(60, 20, 20)));
    const std::string closed = repeating.update(desktop(60, 20));
    term.apply(closed);
    EXPECT_TRUE(term.shows(desktop(60, 20))) << term.describe(desktop(60, 20));
    const std::string written = plain.update(desktop(60, 20));
    plainTerm.apply(written);
    EXPECT_LT(closed.size() * 4, written.size()) << closed.size() << " against " << written.size();
    EXPECT_NE(closed.find("%\x1b[51b"), std::string::npos) << closed;
    for (int length = 2; length <= 12; ++length)
        for (int end : {60, 59, 58, 30}) {
            SCOPED_TRACE("a run of " + std::to_string(length) + " to column " +
                         std::to_string(end));
            ScreenBuffer next = desktop(60, 20);
            for (int x = end - length; x < end; ++x)
                next.at(x, 3) = Cell{'x', static_cast<std::uint8_t>(end == 30 ? 0x70 : 0x1E)};
            term.apply(repeating.update(next));
            ASSERT_TRUE(term.shows(next)) << term.describe(next);
        }
}

// The bar moves a title at a time, the list scrolls under it, and now and then the bar jumps,
// the list moves by a part of a page or a stray cell changes: with margins and without,
// whichever columns scroll and whatever they leave behind, the terminal ends up showing the
// buffer.
TEST(ScreenWriter, RandomListMovesLeaveTheTerminalShowingTheBuffer)
{
    for (bool margins : {true, false}) {
        SCOPED_TRACE(margins ? "margins" : "whole rows");
        ScreenWriter writer(ansiCodes());
        if (margins)
            useMargins(writer);
        ModelTerminal term(50, 14);
        std::mt19937 rnd(5);
        constexpr int count = 30, rows = 8;
        int top = 0, bar = 0, scrolled = 0;
        for (int step = 0; step < 600; ++step) {
            const unsigned r = rnd();
            if (r % 16 == 0) {
                bar = static_cast<int>((r >> 4) % count);
            } else if (r % 16 == 1) {  // a page, or part of one
                const int page = static_cast<int>((r >> 4) % 5) - 2;
                top = std::clamp(top + page, 0, count - rows);
                bar = std::clamp(bar + page, 0, count - 1);
            } else {
                bar = std::clamp(bar + ((r >> 4) % 3 == 0 ? -1 : 1), 0, count - 1);
            }
            top = std::clamp(top, bar - rows + 1, bar);
            ScreenBuffer next = titleList(top, bar, count, rows);
            if ((r >> 8) % 8 == 0)
                next.at(static_cast<int>((r >> 11) % 50), static_cast<int>((r >> 17) % 14)) =
                    Cell{'*', static_cast<std::uint8_t>((r >> 21) % 2 ? 0x30 : 0x2F)};
            const std::string bytes = writer.update(next);
            scrolled += bytes.find("\x1b[S") != std::string::npos ||
                        bytes.find("\x1b[T") != std::string::npos;
            term.apply(bytes);
            ASSERT_TRUE(term.shows(next)) << "step " << step << "\n" << term.describe(next);
        }
        // With margins, most of the list's scrolls are of the numbers' columns.
        if (margins) {
            EXPECT_GT(scrolled, 100);
        }
    }
}

// Lines down and up, pages, and wide characters here and there (some across the columns that
// change): whatever the writer repeats, narrows or searches anew, and whatever area it is told
// changed, the terminal ends up showing the buffer.
// Small updates in several styles are written in more than one order before one goes out:
// each try must leave no trace (the cursor, the colours, the character set, the cells).
TEST(ScreenWriter, RandomSmallEditsInManyStylesLeaveTheTerminalShowingTheBuffer)
{
    {
        ScreenWriter writer(ansiCodes());  // with the relative moves that the orders weigh
        ModelTerminal term(30, 10);
        std::mt19937 rnd(5);
        ScreenBuffer screen = randomScreen(30, 10, 4);
        term.apply(writer.update(screen));
        const std::uint8_t attrs[] = {0x17, 0x1E, 0x31, 0x9F, 0x2F, 0x70, 0x13};
        for (int step = 0; step < 500; ++step) {
            for (unsigned k = 1 + rnd() % 12; k > 0; --k) {
                const unsigned r = rnd();
                const int x = static_cast<int>(r % 30), y = static_cast<int>((r >> 5) % 10);
                const std::uint8_t ch = (r >> 9) % 4 == 0   ? kLine
                                        : (r >> 9) % 4 == 1 ? ' '
                                                            : 'a' + r % 7;
                screen.at(x, y) = Cell{ch, attrs[(r >> 12) % 7]};
                // Now and then a run, so that blanks are erased and gaps filled.
                for (int i = 1; i < static_cast<int>((r >> 16) % 9) && x + i < 30; ++i)
                    screen.at(x + i, y) = screen.at(x, y);
            }
            term.apply(writer.update(screen));
            ASSERT_TRUE(term.shows(screen)) << "step " << step << "\n" << term.describe(screen);
        }
    }
}

TEST(ScreenWriter, RandomScrollsAndEditsLeaveTheTerminalShowingTheBuffer)
{
    for (bool margins : {true, false}) {
        SCOPED_TRACE(margins ? "margins" : "whole rows");
        TerminalCodes codes = ansiCodes();
        codes.unicode = true;
        ScreenWriter writer(std::move(codes));
        if (margins)
            useMargins(writer);
        ModelTerminal term(40, 14);
        term.unicode = true;
        std::mt19937 rnd(11);
        ScreenBuffer screen;  // one buffer, as the program keeps, so that the area counts
        int first = 20;
        for (int step = 0; step < 400; ++step) {
            const int moves[] = {1, 1, 1, 1, -1, -1, 3, -2, 9, 0};
            first = std::max(0, first + moves[rnd() % 10]);
            ScreenBuffer next = desktopWindow(40, 14, first);
            for (unsigned k = rnd() % 3; k > 0; --k)
                putText(next, 2 + static_cast<int>(rnd() % 34), 1 + static_cast<int>(rnd() % 11),
                        U"\u4E2D", 0x1E);
            next.settleWide();
            platform::Area area{next.height(), 0, next.width(), 0};
            const bool sameSize = screen.width() == next.width();
            for (int y = 0; y < next.height(); ++y)
                for (int x = 0; x < next.width(); ++x)
                    if (!sameSize || !(screen.at(x, y) == next.at(x, y))) {
                        area.top = std::min(area.top, y);
                        area.bottom = std::max(area.bottom, y + 1);
                        area.left = std::min(area.left, x);
                        area.right = std::max(area.right, x + 1);
                    }
            screen = next;
            term.apply(writer.update(screen, false, 0, 0, step % 5 == 0 ? platform::Area{} : area));
            ASSERT_TRUE(term.shows(screen)) << "step " << step << ", first line " << first << "\n"
                                            << term.describe(screen);
        }
    }
}

// What terminals do apart from the codes: erasing without background colour erase (blanks in
// the default colours), writing the last cell with auto margins (waiting to wrap, wrapping at
// once and scrolling on the bottom row, or staying), refusing margins of one column, and
// cutting a wide character that does not fit before the right margin. Each case's screens go
// out one after the other; the terminal must show each.
TEST(ScreenWriter, WhatTheTerminalDoesBesideTheCodes)
{
    struct Kind {
        bool bce = true;
        test::LastColumn last = test::LastColumn::Waits;
        bool margins = false;
        bool unicode = false;
    };
    using test::LastColumn;
    auto rowOf = [](char ch, std::uint8_t attr) {
        ScreenBuffer s(60, 3);
        s.fill(Cell{static_cast<std::uint8_t>(ch), attr});
        return s;
    };
    auto blanks = [&] {
        ScreenBuffer s = rowOf('x', 0x1E);
        for (int x = 5; x < 45; ++x)
            s.at(x, 1) = Cell{' ', 0x1E};
        return s;
    };
    // Text ending in blanks in colours of their own, a line further down: the row brought in
    // has them.
    auto blankEnds = [](int first) {
        ScreenBuffer s = viewer(40, 12, first);
        for (int y = 1; y < 11; ++y)
            for (int x = 30; x < 39; ++x)
                s.at(x, y) = Cell{' ', 0x27};
        return s;
    };
    auto bottomRight = [](std::u32string_view text) {
        ScreenBuffer s(20, 5);
        s.fill(Cell{'.', 0x17});
        putText(s, 20 - static_cast<int>(text.size()) - (text == U"\u4E2D" ? 1 : 0), 4, text, 0x1E);
        s.settleWide();
        return s;
    };
    // The window's text scrolls between margins, columns 4..42; then a wide character goes
    // in at 42..43, in place or on the row brought in.
    auto wideAt = [](int first, int y) {
        ScreenBuffer s = desktopWindow(60, 20, first);
        if (y >= 0) {
            putText(s, 42, y, U"\u4E2D", 0x1E);
            s.settleWide();
        }
        return s;
    };
    auto stray = [](ScreenBuffer s) {
        s.at(9, 0) = Cell{'*', 0x2F};
        return s;
    };
    auto marginCell = [](char ch) {
        ScreenBuffer s = desktopWindow(60, 20, 21);
        s.at(42, 6) = s.at(42, 7) = Cell{static_cast<std::uint8_t>(ch), 0x1E};
        return s;
    };
    const struct {
        const char* name;
        Kind kind;
        std::vector<ScreenBuffer> screens;
        const char* never;  // bytes that must not go out for the last screen
    } cases[] = {
        {"without bce, a run of blanks is written, not erased",
         {.bce = false},
         {rowOf('x', 0x1E), blanks()},
         "X"},
        {"without bce, the row a scroll brings in is written whole",
         {.bce = false},
         {blankEnds(0), blankEnds(1)},
         "X"},
        {"without bce, rows brought in between margins are written",
         {.bce = false, .margins = true},
         {desktopWindow(60, 20, 20), desktopWindow(60, 20, 21), desktopWindow(60, 20, 22)},
         ""},
        {"wrapping at once: a wide character in the two bottom-right cells is left out",
         {.last = LastColumn::Wraps, .unicode = true},
         {bottomRight(U"ab"), bottomRight(U"\u4E2D")},
         ""},
        {"wrapping at once: a character in the bottom-right cell is left out",
         {.last = LastColumn::Wraps},
         {bottomRight(U"ab"), bottomRight(U"cd")},
         ""},
        {"waiting to wrap: the bottom-right cells are written",
         {.unicode = true},
         {bottomRight(U"ab"), bottomRight(U"\u4E2D"), bottomRight(U"cd")},
         ""},
        {"no auto margins: the bottom-right cells are written",
         {.last = LastColumn::Stays, .unicode = true},
         {bottomRight(U"ab"), bottomRight(U"\u4E2D"), bottomRight(U"cd")},
         ""},
        {"a wide character at the right margin after margins narrowed",
         {.margins = true, .unicode = true},
         {wideAt(20, -1), wideAt(21, -1), wideAt(21, 6)},
         ""},
        {"a wide character at the right margin on the row a scroll brings in",
         {.margins = true, .unicode = true},
         {wideAt(20, -1), wideAt(21, -1), wideAt(22, 17)},
         ""},
        {"a cell on the right margin, then the one below it",
         {.margins = true},
         {desktopWindow(60, 20, 20), desktopWindow(60, 20, 21), marginCell('y')},
         ""},
        // Titles 21..28 scroll to 22..29: only the last digits' column changes (and a cell
        // above the list).
        {"one column that moves scrolls with a neighbour: no terminal takes margins of one",
         {.margins = true},
         {titleList(20, 27, 30), stray(titleList(21, 28, 30))},
         "\x1b[16;16s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalCodes codes = ansiCodes();
        codes.backColorErase = c.kind.bce;
        codes.avoidLastCell = c.kind.last == LastColumn::Wraps;
        codes.unicode = c.kind.unicode;
        ScreenWriter writer(std::move(codes));
        if (c.kind.margins)
            useMargins(writer);
        const ScreenBuffer& first = c.screens.front();
        ModelTerminal term(first.width(), first.height());
        term.backColorErase = c.kind.bce;
        term.lastColumn = c.kind.last;
        term.unicode = c.kind.unicode;
        const bool leftOut = c.kind.last == LastColumn::Wraps;
        std::string bytes;
        for (const ScreenBuffer& screen : c.screens) {
            bytes = writer.update(screen);
            term.apply(bytes);
            if (!term.shows(screen, leftOut)) {
                ADD_FAILURE() << term.describe(screen, leftOut);
                break;
            }
        }
        if (*c.never) {
            EXPECT_EQ(bytes.find(c.never), std::string::npos) << bytes;
        }
    }
}

}  // namespace
