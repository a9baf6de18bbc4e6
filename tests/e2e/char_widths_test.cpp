// Program and terminal agree on every column: each character takes the cells that the
// terminal gives it, and one whose width terminals do not agree on shows as U+FFFD.

#include <vterm.h>

#include <clocale>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/glyph.h"
#include "platform/text_decoding.h"
#include "program_fixture.h"

namespace e2e {
namespace {

using platform::CharCells;

std::string utf8(char32_t c)
{
    std::string s;
    platform::appendUtf8(s, c);
    return s;
}

// Every character the program sends (all but the hidden and the unsure) takes as many cells
// in libvterm and for the C library's wcwidth() as the program counts.
TEST(CharWidths, EveryCharacterShownTakesTheCellsTheTerminalAndTheCLibraryGiveIt)
{
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    VTerm* vt = vterm_new(5, 20);
    vterm_set_utf8(vt, 1);
    VTermState* state = vterm_obtain_state(vt);
    vterm_state_reset(state, 1);
    int checked = 0, differ = 0;
    for (char32_t c = 0xA0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const CharCells cells = platform::charCells(c);
        if (cells == CharCells::Hidden || cells == CharCells::Unsure)
            continue;
        // After a letter, so that a combining mark leaves the cursor where it is.
        const std::string bytes = "\r\x1b[2KA" + utf8(c);
        vterm_input_write(vt, bytes.data(), bytes.size());
        VTermPos pos;
        vterm_state_get_cursorpos(state, &pos);
        const int want = platform::charWidth(c);
        const int libc = ::wcwidth(static_cast<wchar_t>(c));
        ++checked;
        if (pos.col - 1 != want || libc != want) {
            if (++differ <= 20)
                ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << std::dec
                              << ": the program counts " << want << ", libvterm " << pos.col - 1
                              << ", wcwidth " << libc;
        }
    }
    vterm_free(vt);
    std::setlocale(LC_CTYPE, "C");
    EXPECT_EQ(differ, 0);
    EXPECT_GT(checked, 100000) << "most assigned characters are shown";
}

class ShownWidths : public ProgramTest {
protected:
    // The program on one bulletin read as UTF-8.
    PtyTerminal startAsUtf8(const std::string& text)
    {
        writeFile("QXDATA.DAT", configRecord("B.TXT", "The bulletin"));
        writeFile("B.TXT", text);
        PtyOptions options;
        options.env = {"QUILLORY_CHARSET=utf-8"};
        return start({}, options);
    }
    static void openIt(PtyTerminal& t)
    {
        ASSERT_TRUE(shows(t, "The bulletin"));
        t.send(key::Enter);
        ASSERT_TRUE(shows(t, "Bulletin Display"));
        ASSERT_TRUE(t.waitStable());
    }
    // The scroll bar stays in its column on every row of the window.
    void expectBarInPlace(PtyTerminal& t)
    {
        for (int y = 4; y < 22; ++y) {
            const char32_t bar = t.cell(77, y).ch;
            EXPECT_TRUE(bar == U'▲' || bar == U'▼' || bar == U'■' || bar == U'▒')
                << "row " << y << "\n"
                << t.screen();
            EXPECT_EQ(t.cell(78, y).ch, U'░') << "row " << y << "\n" << t.screen();
        }
    }
};

// The code points that terminals were seen to count otherwise than the program, one a line
// between two letters and before a run wider than the window.
TEST_F(ShownWidths, EachCharacterTakesItsCellsInTheWindow)
{
    const char32_t seen[] = {0x0CBF,  0x0CC6,  0x10A01, 0x10A04, 0x10A0F, 0x10A38,
                             0x10A3B, 0x1D173, 0x1D17A, 0x1D242, 0x3248,  0x4DC0,
                             0x4DFF,  0x16FE4, 0x0379,  0xE000,  0x1FAE8, 0x1F600};
    std::string text;
    for (char32_t c : seen)
        text += "a" + utf8(c) + "b" + std::string(80, '-') + "\n";
    PtyTerminal t = startAsUtf8(text);
    ASSERT_NO_FATAL_FAILURE(openIt(t));
    for (std::size_t i = 0; i < std::size(seen); ++i) {
        const char32_t c = seen[i];
        const int y = 4 + static_cast<int>(i);
        const CharCells cells = platform::charCells(c);
        const int b = cells == CharCells::Wide                                   ? 4
                      : cells == CharCells::Narrow || cells == CharCells::Unsure ? 3
                                                                                 : 2;
        EXPECT_EQ(t.cell(b, y).ch, U'b') << "U+" << std::hex << static_cast<unsigned>(c) << "\n"
                                         << t.screen();
        if (cells == CharCells::Unsure) {
            EXPECT_EQ(t.cell(2, y).ch, U'\uFFFD') << "U+" << std::hex << static_cast<unsigned>(c);
        }
    }
    expectBarInPlace(t);
}

// The sample's canteen menu is CP437; read as UTF-8 its frame's bytes are invalid (one U+FFFD
// each) but for CD B9, the unassigned U+0379.
TEST_F(ShownWidths, TheSampleCanteenMenuReadAsUtf8KeepsItsColumns)
{
    std::ifstream in(std::string(QUILLORY_SOURCE_DIR) + "/sample/BULL03.TXT", std::ios::binary);
    const std::string menu((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_NE(menu.find("\xCD\xB9"), std::string::npos);
    PtyTerminal t = startAsUtf8(menu);
    ASSERT_NO_FATAL_FAILURE(openIt(t));
    expectBarInPlace(t);
    // Scrolled sideways: the bar stays wherever the text starts.
    for (int i = 0; i < 10; ++i)
        t.send(key::Right);
    ASSERT_TRUE(t.waitStable());
    expectBarInPlace(t);
}

}  // namespace
}  // namespace e2e
