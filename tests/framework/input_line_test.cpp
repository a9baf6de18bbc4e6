// The one-row text field: its editing keys, its scrolling inside the field, clicks and the
// terminal cursor.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "framework/commands.h"
#include "framework/desk_top.h"
#include "framework/dialog.h"
#include "framework/input_line.h"
#include "framework/keys.h"
#include "platform/cp437.h"
#include "platform/glyph.h"
#include "support/headless_app.h"
#include "support/screen_text.h"

namespace {

using platform::HeadlessDriver;

// The loop variable is unsigned, so a byte of 0x80 or more reaches charKey as 128 to 255 and not
// as a negative number where char is signed.
std::vector<std::uint16_t> typed(const std::string& s)
{
    std::vector<std::uint16_t> keys;
    for (unsigned char c : s)
        keys.push_back(bk::charKey(c));
    return keys;
}

// One row of the table below. Each row runs on a field of its own, so no row depends on what an
// earlier one left behind.
struct EditCase {
    const char* name;
    std::string start;  // set with setData, so all of it is selected
    std::vector<std::uint16_t> keys;
    std::string text;
    // The insertion point as a count of characters before it, from 0 to the text's length: 5 in
    // "hellXo" is between the X and the last o.
    int cursor;
    // Longer than any start text in the table, so the limit matters only in the rows that give a
    // sixth value.
    int maxLen = 20;
};

TEST(InputLine, EditingKeys)
{
    // clang-format off
    const EditCase cases[] = {
        {"typing replaces the text selected on focus", "hello", typed("abc"), "abc", 3},
        {"End unselects, typing appends", "hello", {kbEnd, bk::charKey('!')}, "hello!", 6},
        {"Left unselects, typing inserts", "hello", {kbLeft, bk::charKey('X')}, "hellXo", 5},
        {"Home, typing inserts at the start", "hello", {kbHome, bk::charKey('X')}, "Xhello", 1},
        {"Right at the end stays", "ab", {kbRight, kbRight}, "ab", 2},
        {"Left at the start stays", "ab", {kbHome, kbLeft}, "ab", 0},
        {"Backspace deletes the selected text", "hello", {kbBack}, "", 0},
        {"Backspace deletes before the cursor", "hello", {kbEnd, kbLeft, kbBack}, "helo", 3},
        {"Backspace at the start does nothing", "hello", {kbHome, kbBack}, "hello", 0},
        {"Del deletes the selected text", "hello", {kbDel}, "", 0},
        {"Del deletes at the cursor", "hello", {kbHome, kbDel}, "ello", 0},
        {"Del at the end does nothing", "hello", {kbEnd, kbDel}, "hello", 5},
        {"Ctrl-Left to the start of the word", "one two  three", {kbEnd, kbCtrlLeft}, "one two  three", 9},
        {"Ctrl-Left twice", "one two  three", {kbEnd, kbCtrlLeft, kbCtrlLeft}, "one two  three", 4},
        {"Ctrl-Left from inside a word", "one two", {kbEnd, kbLeft, kbCtrlLeft}, "one two", 4},
        {"Ctrl-Left at the start stays", "one", {kbHome, kbCtrlLeft}, "one", 0},
        {"Ctrl-Right to the next word", "one two  three", {kbHome, kbCtrlRight}, "one two  three", 4},
        {"Ctrl-Right over blanks", "one two  three", {kbHome, kbCtrlRight, kbCtrlRight}, "one two  three", 9},
        {"Ctrl-Right from the last word to the end", "one two", {kbHome, kbCtrlRight, kbCtrlRight}, "one two", 7},
        {"punctuation parts words", "a.b", {kbEnd, kbCtrlLeft}, "a.b", 2},
        {"punctuation parts words, rightwards", "a.b", {kbHome, kbCtrlRight}, "a.b", 2},
        {"the underscore is a word character", "one two_three", {kbEnd, kbCtrlLeft}, "one two_three", 4},
        {"the underscore, rightwards", "a_b c", {kbHome, kbCtrlRight}, "a_b c", 4},
        {"digits are word characters", "x1 y", {kbHome, kbCtrlRight}, "x1 y", 3},
        {"Space inserts a blank", "ab", {kbEnd, kbSpace, bk::charKey('c')}, "ab c", 4},
        {"a glyph of the upper half is typed as its byte", "", {0x0082}, "\x82", 1},
        {"typing stops at the maximum length", "", typed("abcdefg"), "abcde", 5, 5},
        {"a full field takes no more", "abcde", {kbHome, bk::charKey('X')}, "abcde", 0, 5},
        {"typing over a selected full field replaces it", "abcde", typed("X"), "X", 1, 5},
        {"setData cuts to the maximum length", "abcdefg", {kbEnd}, "abc", 3, 3},
        {"WordStar keys: ^S left, ^D right, ^A home, ^F end, ^G del", "abcd",
         {kbCtrlS, kbCtrlS, kbCtrlG, kbCtrlA, kbCtrlD, kbCtrlG, kbCtrlF, bk::charKey('!')}, "ad!", 3},
    };
    // clang-format on
    for (const EditCase& c : cases) {
        TInputLine line(TRect(0, 0, 12, 1), c.maxLen);
        line.setState(sfSelected, true);
        line.setData(c.start);
        for (std::uint16_t k : c.keys) {
            TEvent e;
            e.setKey(k);
            line.handleEvent(e);
            EXPECT_EQ(e.what, evNothing) << c.name << ": key " << e << " not taken";
        }
        EXPECT_EQ(line.getData(), c.text) << c.name;
        EXPECT_EQ(line.curPos, c.cursor) << c.name;
    }
}

TEST(InputLine, LeavesOtherKeysToItsOwner)
{
    for (std::uint16_t k :
         {kbEnter, kbEsc, kbTab, kbUp, kbDown, kbPgDn, kbF7, kbAltO, kbCtrlEnter}) {
        // A new field for every key, so a key that did alter the text could not hide the effect of
        // the next one.
        TInputLine line(TRect(0, 0, 12, 1), 20);
        line.setState(sfSelected, true);
        line.setData("abc");
        TEvent e;
        e.setKey(k);
        line.handleEvent(e);
        // An event that stays evKeyDown is what lets the owner act on it, for instance a dialog
        // that turns Esc into cancel.
        EXPECT_EQ(e.what, evKeyDown) << e;
        EXPECT_EQ(line.getData(), "abc") << e;
    }
}

// A key as the decoder gives it when it passes on characters that CP437 lacks.
TEvent typedChar(char32_t c)
{
    TEvent e;
    // Starts as a key press with code 0. A character that CP437 lacks keeps that code and is known
    // by its unicode value alone.
    e.setKey(0);
    // Three outcomes: 'N' is below 0x80 and goes through charKey; U+00E9 has the CP437 byte 0x82,
    // which becomes the key code; U+20AC has no byte and stays at 0. The test for 0x80 keeps a low
    // byte from the conversion from being sent as a control code.
    if (c < 0x80)
        e.setKey(bk::charKey(static_cast<unsigned char>(c)));
    else if (auto byte = platform::cp437FromUnicode(c); byte && *byte >= 0x80)
        e.setKey(*byte);
    // Filled in for every character, also for those that have a key code.
    e.keyDown.unicode = c;
    return e;
}

// Wraps a bare key code as an event, so that editing keys can stand in one list with the
// characters from typedChar.
TEvent keyEvent(std::uint16_t code)
{
    TEvent e;
    e.setKey(code);
    return e;
}

// Makes one event for each code point, so a letter followed by a combining mark gives two events
// and the field decides on each separately.
std::vector<TEvent> typedChars(std::u32string_view chars)
{
    std::vector<TEvent> events;
    for (char32_t c : chars)
        events.push_back(typedChar(c));
    return events;
}

// Joins event lists in typing order, which lets a table row read from left to right: characters,
// then a key, then more characters. The left list is taken by value, so appending to it leaves the
// caller's list as it was.
std::vector<TEvent> operator+(std::vector<TEvent> a, const std::vector<TEvent>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The field's characters as UTF-8.
std::string shownText(const TInputLine& line)
{
    // Built from the glyphs because getData gives CP437 bytes and drops the characters that have
    // none.
    std::string s;
    for (platform::Glyph g : line.glyphs())
        platform::appendGlyphUtf8(s, g);
    return s;
}

TEST(InputLine, CharactersThatCp437Lacks)
{
    struct Case {
        const char* name;
        std::vector<TEvent> events;
        std::string text;  // UTF-8
        // Counts characters, not screen cells: 2 after 東京, although the two take four cells.
        int cursor;
        int maxLen = 20;
    };
    // clang-format off
    const Case cases[] = {
        {"a capital I with diaeresis between letters CP437 has", typedChars(U"NA\u00CFVE"), "NAÏVE", 5},
        {"a dash and a euro sign", typedChars(U"\u2014\u20AC"), "—€", 2},
        {"wide characters: one character each", typedChars(U"\u6771\u4EAC"), "東京", 2},
        {"Backspace deletes a wide character whole", typedChars(U"\u6771\u4EAC") + std::vector{keyEvent(kbBack)}, "東", 1},
        {"Left steps over a wide character", typedChars(U"\u6771\u4EAC") + std::vector{keyEvent(kbLeft)} + typedChars(U"-"), "東-京", 2},
        {"Del deletes the character at the cursor", typedChars(U"\u20AC\u2014x") + std::vector{keyEvent(kbHome), keyEvent(kbDel)}, "—x", 0},
        {"a CP437 accent still goes in as its byte", typedChars(U"caf\u00E9"), "café", 4},
        {"a combining mark is not taken", typedChars(U"e\u0301"), "e", 1},
        {"the maximum counts characters, wide ones too", typedChars(U"\u6771\u4EAC\u90FD"), "東京", 2, 2},
        {"a dash parts words", typedChars(U"ab\u2014\u6771\u4EAC") + std::vector{keyEvent(kbCtrlLeft)}, "ab—東京", 3},
    };
    // clang-format on
    for (const Case& c : cases) {
        TInputLine line(TRect(0, 0, 12, 1), c.maxLen);
        line.setState(sfSelected, true);
        // A copy, because handleEvent clears the event it takes and the table is const.
        for (TEvent e : c.events) {
            line.handleEvent(e);
            // This holds for characters the field refuses as well: the combining mark and the
            // third wide character in a field of two are taken from the queue of events but not
            // added to the text.
            EXPECT_EQ(e.what, evNothing) << c.name << ": key " << e << " not taken";
        }
        EXPECT_EQ(shownText(line), c.text) << c.name;
        EXPECT_EQ(line.curPos, c.cursor) << c.name;
    }
    // What the CP437 text leaves out.
    TInputLine line(TRect(0, 0, 12, 1), 20);
    line.setState(sfSelected, true);
    for (TEvent e : typedChars(U"\u00E9\u20AC!"))
        line.handleEvent(e);
    // Three characters went in and two bytes come out: é as 0x82 and the exclamation mark. The
    // euro sign is left out without a substitute.
    EXPECT_EQ(line.getData(), "\x82!");
}

// A box with a 12-cell field at screen (23,11): its text from column 24, ten cells.
struct FieldBox {
    // The app argument goes unused, but asking for it means that a HeadlessApp exists before run
    // reaches TProgram::deskTop.
    explicit FieldBox(HeadlessApp& h, const std::string& text, int maxLen = 40)
    {
        box = new TDialog(TRect(20, 8, 50, 14), "Box");
        // Twelve cells wide: one at either end for the scroll arrows and ten between them for
        // text.
        line = new TInputLine(TRect(3, 2, 15, 3), maxLen);
        box->insert(line);
        line->setData(text);
        (void)h;
    }
    // Returns only when the modal run has ended, so a test queues its keys and checks on the
    // driver first, with a last Esc to close the box. The text is copied before destroy because
    // the field goes with its box; afterwards box and line must not be used, only data.
    std::uint16_t run()
    {
        std::uint16_t r = TProgram::deskTop->execView(box);
        data = line->getData();
        destroy(box);
        return r;
    }
    TDialog* box;
    TInputLine* line;
    std::string data;
};

// The field's first cell on the screen. The box is at desktop (20,8), the desktop begins one row
// down, and the field is at (3,2) in the box: 20 + 3 = 23 and 8 + 1 + 2 = 11.
constexpr int fieldX = 23, fieldY = 11;

TEST(InputLine, LongTextScrollsInsideTheFieldWithArrows)
{
    HeadlessApp h;
    FieldBox f(h, "abcdefghijklmno");
    // The check is queued here and runs later, inside f.run(), when the program waits for input
    // with the screen painted. The insertion point needs a cell too: at position 15 it takes the
    // tenth text cell, which leaves nine for letters, so the text shows from position 15 - 9 = 6,
    // the g.
    h.driver().check([](const HeadlessDriver& d) {
        // Selected on focus, the insertion point after the last character.
        EXPECT_EQ(utf8Text(d, fieldX, fieldY, 12), "◄ghijklmno  ");
        EXPECT_EQ(d.attr(fieldX, fieldY), 0x1A) << "arrow";
        EXPECT_EQ(d.attr(fieldX + 1, fieldY), 0x2F) << "selected text";
        EXPECT_EQ(d.attr(fieldX + 10, fieldY), 0x1F) << "the field past the text";
        EXPECT_TRUE(d.cursorVisible());
        EXPECT_EQ(d.cursorX(), fieldX + 10);
        EXPECT_EQ(d.cursorY(), fieldY);
    });
    h.driver().key(kbHome).check([](const HeadlessDriver& d) {
        // From position 0 ten letters fit, a to j, and the right arrow stands for the five hidden
        // ones.
        EXPECT_EQ(utf8Text(d, fieldX, fieldY, 12), " abcdefghij►");
        EXPECT_EQ(d.attr(fieldX + 1, fieldY), 0x1F) << "no longer selected";
        EXPECT_EQ(d.attr(fieldX + 11, fieldY), 0x1A) << "arrow";
        EXPECT_EQ(d.cursorX(), fieldX + 1);
    });
    // Right keeps the text where it is until the insertion point reaches the last cell.
    h.driver().key(kbCtrlRight).check([](const HeadlessDriver& d) {
        EXPECT_EQ(utf8Text(d, fieldX, fieldY, 12), "◄ghijklmno  ") << "one word: to its end";
        EXPECT_EQ(d.cursorX(), fieldX + 10);
    });
    h.driver().key(kbEsc);
    f.run();
}

TEST(InputLine, ScrollsByOneWhenTheCursorPassesTheEdge)
{
    HeadlessApp h;
    FieldBox f(h, "abcdefghijklmno");
    h.driver().key(kbHome);
    // Nine steps bring the insertion point to position 9, the tenth and last text cell, with
    // nothing scrolled yet. The tenth step below has no cell left, so the text moves by one and
    // the cursor stays in its column.
    for (int i = 0; i < 9; ++i)
        h.driver().key(kbRight);
    h.driver().check([](const HeadlessDriver& d) {
        EXPECT_EQ(utf8Text(d, fieldX, fieldY, 12), " abcdefghij►");
        EXPECT_EQ(d.cursorX(), fieldX + 10);
    });
    h.driver().key(kbRight).check([](const HeadlessDriver& d) {
        EXPECT_EQ(utf8Text(d, fieldX, fieldY, 12), "◄bcdefghijk►");
        EXPECT_EQ(d.cursorX(), fieldX + 10);
    });
    // Backspaces at the end of the text keep the field filled from the right.
    h.driver().key(kbEnd).key(kbBack).key(kbBack).check([](const HeadlessDriver& d) {
        EXPECT_EQ(utf8Text(d, fieldX, fieldY, 12), "◄efghijklm  ");
        EXPECT_EQ(d.cursorX(), fieldX + 10);
    });
    h.driver().key(kbEsc);
    f.run();
    // Esc cancels the box, yet the edits are here, since run reads them from the field itself.
    EXPECT_EQ(f.data, "abcdefghijklm");
}

TEST(InputLine, AClickPlacesTheCursorAndOneOnTheArrowScrolls)
{
    HeadlessApp h;
    FieldBox f(h, "hello world");
    // With 11 characters the text shows from 11 - 9 = 2. The clicked cell is the third text cell,
    // so the position is 2 + 2 = 4, before the o, and the text does not scroll.
    h.driver().click(fieldX + 3, fieldY).check([](const HeadlessDriver& d) {
        EXPECT_EQ(utf8Text(d, fieldX, fieldY, 12), "◄llo world  ");
        EXPECT_EQ(d.attr(fieldX + 1, fieldY), 0x1F) << "the click unselects";
        EXPECT_EQ(d.cursorX(), fieldX + 3) << "before the 'o'";
    });
    h.driver().text("X").check([](const HeadlessDriver& d) {
        // The text from position 2 is now exactly ten characters long, so it fills the field and
        // no right arrow is needed.
        EXPECT_EQ(utf8Text(d, fieldX, fieldY, 12), "◄llXo world ");
        EXPECT_EQ(d.cursorX(), fieldX + 4);
    });
    // A click on the arrow scrolls by one, from 2 to 1, and also moves the insertion point from 5
    // to the first character shown. The next typed character proves it by landing right after the
    // h.
    h.driver().click(fieldX, fieldY).check([](const HeadlessDriver& d) {
        EXPECT_EQ(utf8Text(d, fieldX, fieldY, 12), "◄ellXo worl►");
        EXPECT_EQ(d.cursorX(), fieldX + 1);
    });
    h.driver().text("<").key(kbEsc);
    f.run();
    EXPECT_EQ(f.data, "h<ellXo world");
}

TEST(InputLine, ClickPastTheTextGoesToItsEnd)
{
    HeadlessApp h;
    FieldBox f(h, "abc");
    // The ninth text cell lies past "abc", so the click gives position 3; the d goes there and the
    // cursor ends at 4, five cells from the field's left edge.
    h.driver().click(fieldX + 9, fieldY).text("d").check([](const HeadlessDriver& d) {
        EXPECT_EQ(utf8Text(d, fieldX, fieldY, 12), " abcd       ");
        EXPECT_EQ(d.cursorX(), fieldX + 5);
    });
    h.driver().key(kbEsc);
    f.run();
    EXPECT_EQ(f.data, "abcd");
}

// A box with a field that opens a second box on F2.
struct OpensBox : TDialog {
    // TWindowInit is a virtual base, so the most derived class has to initialise it; TDialog's own
    // initialiser for it is not used here.
    OpensBox() : TWindowInit(&TDialog::initFrame), TDialog(TRect(20, 8, 50, 14), "Box")
    {
        insert(new TInputLine(TRect(3, 2, 15, 3), 20));
    }
    void handleEvent(TEvent& e) override
    {
        // The dialog and its field see the key first; F2 is acted on only if it is still a key
        // press afterwards.
        TDialog::handleEvent(e);
        if (e.what == evKeyDown && e.keyDown.keyCode == kbF2) {
            clearEvent(e);
            auto* other = new TDialog(TRect(0, 0, 20, 6), "Other");
            // A modal run inside a modal run: this handler does not return until the inner box
            // closes, so the first Esc in the queue ends that box and the second one ends this
            // box.
            TProgram::deskTop->execView(other);
            destroy(other);
        }
    }
};

TEST(InputLine, TheCursorShowsOnlyWhileTheFieldHasTheFocus)
{
    HeadlessApp h;
    h.driver().check([](const HeadlessDriver& d) {
        EXPECT_TRUE(d.cursorVisible());
        EXPECT_EQ(d.cursorX(), fieldX + 1);
        EXPECT_EQ(d.cursorY(), fieldY);
    });
    h.driver().key(kbF2).check([](const HeadlessDriver& d) {
        EXPECT_FALSE(d.cursorVisible()) << "another box has the focus";
    });
    h.driver().key(kbEsc).check([](const HeadlessDriver& d) { EXPECT_TRUE(d.cursorVisible()); });
    h.driver().key(kbEsc);
    auto* box = new OpensBox;
    TProgram::deskTop->execView(box);
    destroy(box);
    // The next wait for input shows the screen without the box.
    h.driver().check(
        [](const HeadlessDriver& d) { EXPECT_FALSE(d.cursorVisible()) << "the box has closed"; });
    // Gives getEvent a key to return once the queued check has run; no modal loop is left to read
    // it.
    h.driver().key(kbEsc);
    TEvent e;
    TProgram::application->getEvent(e);
    EXPECT_EQ(e.what, evKeyDown);
    EXPECT_FALSE(h.driver().exhausted());
}

// The field's cells as a Unicode terminal shows them.
std::string fieldCells(const HeadlessDriver& d) { return glyphText(d, fieldX, fieldY, 12); }

TEST(InputLine, WideAndOtherUnicodeCharactersOnScreen)
{
    HeadlessApp h;
    FieldBox f(h, "");
    // 東京 NAÏVE—€: twelve cells of text in a field of ten.
    h.driver().typed(U"\u6771\u4EAC NA\u00CFVE\u2014\u20AC").check([](const HeadlessDriver& d) {
        EXPECT_EQ(fieldCells(d), "◄ NAÏVE—€   ") << "the next character back is wide: no room";
        EXPECT_EQ(d.cursorX(), fieldX + 9);
    });
    h.driver().key(kbHome).check([](const HeadlessDriver& d) {
        // The two wide characters take four cells, the blank one and NAÏVE five: ten in all, with
        // the dash and the euro sign hidden to the right.
        EXPECT_EQ(fieldCells(d), " 東京 NAÏVE►");
        EXPECT_EQ(d.cursorX(), fieldX + 1);
    });
    h.driver().key(kbRight).key(kbRight).check([](const HeadlessDriver& d) {
        EXPECT_EQ(d.cursorX(), fieldX + 5) << "after two wide characters";
    });
    // A wide character that the field's end cuts shows as a blank.
    h.driver().key(kbEnd);
    // Seven of the ten characters go, which leaves 東京 and the blank.
    for (int i = 0; i < 7; ++i)
        h.driver().key(kbBack);
    h.driver().typed(U"\u90FD\u6771\u4EAC\u90FD").key(kbHome).check([](const HeadlessDriver& d) {
        // Nine cells are filled after 都東, and the next 京 needs two where one is left.
        EXPECT_EQ(fieldCells(d), " 東京 都東 ►");
        EXPECT_EQ(d.cursorX(), fieldX + 1);
    });
    h.driver().key(kbEsc);
    f.run();
}

}  // namespace
