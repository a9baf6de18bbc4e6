/*
 * Checks the conversions between code page 437 bytes and Unicode, and the plain ASCII and
 * line-drawing substitutes for terminals that cannot show the glyphs. Short tables pin down chosen
 * bytes, and loops over the byte range then check rules that must hold throughout, such as no
 * control characters and no two bytes sharing a glyph. The full page is also kept here as UTF-8
 * text, which decodeUtf8() splits into code points before they are compared in both directions.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace platform {
namespace {

std::string hex(unsigned v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%02X", v);
    return buf;
}

struct GlyphCase {
    std::uint8_t byte;
    char32_t glyph;
};

TEST(Cp437, BytesShowAsTheirPcGlyphs)
{
    const GlyphCase cases[] = {
        {0x00, U' '},      {0x01, U'\u263A'}, {0x09, U'\u25CB'}, {0x0A, U'\u25D9'},
        {0x0D, U'\u266A'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {0x20, U' '},
        {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'},
        {0x9B, U'\u00A2'}, {0x9F, U'\u0192'}, {0xA8, U'\u00BF'}, {0xB0, U'\u2591'},
        {0xB3, U'\u2502'}, {0xBA, U'\u2551'}, {0xC9, U'\u2554'}, {0xCD, U'\u2550'},
        {0xD8, U'\u256A'}, {0xDB, U'\u2588'}, {0xDC, U'\u2584'}, {0xDF, U'\u2580'},
        {0xE0, U'\u03B1'}, {0xE1, U'\u00DF'}, {0xF8, U'\u00B0'}, {0xFE, U'\u25A0'},
        {0xFF, U' '},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<std::uint32_t>(cp437ToUnicode(c.byte)),
                  static_cast<std::uint32_t>(c.glyph))
            << "byte " << hex(c.byte);
}

// The code page whole, sixteen bytes a row, as a PC shows it; bytes 0 and 255 are blank.
// Written out apart from the program's own table, so that a wrong glyph anywhere shows.
// clang-format off
constexpr const char* kCodePage[16] = {
    " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼", "►◄↕‼¶§▬↨↑↓→←∟↔▲▼", " !\"#$%&'()*+,-./", "0123456789:;<=>?",
    "@ABCDEFGHIJKLMNO", "PQRSTUVWXYZ[\\]^_", "`abcdefghijklmno", "pqrstuvwxyz{|}~⌂",
    "ÇüéâäàåçêëèïîìÄÅ", "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ", "áíóúñÑªº¿⌐¬½¼¡«»", "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧", "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀", "αßΓπΣσµτΦΘΩδ∞φε∩", "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ",
};
// clang-format on

// The code points of one UTF-8 row.
std::u32string decodeUtf8(const std::string& s)
{
    // Expects whole, valid sequences, since it does not check the continuation bytes. The first
    // byte tells how many more follow, and 0x3F >> extra keeps its payload bits. For E2 98 BA,
    // extra is 2, so E2 gives 2, then 2 << 6 | 0x18 is 0x98, and 0x98 << 6 | 0x3A is U+263A.
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
            c = (c << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
        out.push_back(c);
        // Steps over the first byte and its continuation bytes, so that i stands on the start of a
        // character again.
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

TEST(Cp437, TheWholeTableInBothDirections)
{
    for (int row = 0; row < 16; ++row) {
        const std::u32string glyphs = decodeUtf8(kCodePage[row]);
        // Stops the test before the indexing below if a row was mistyped; a missing character
        // would also shift the glyphs after it to wrong bytes.
        ASSERT_EQ(glyphs.size(), 16u) << "row " << row;
        for (int col = 0; col < 16; ++col) {
            // The position in the page is the byte itself: row 14, column 1 is 14 * 16 + 1 = 225,
            // or 0xE1, the sharp s.
            const auto byte = static_cast<std::uint8_t>(row * 16 + col);
            const char32_t glyph = glyphs[static_cast<std::size_t>(col)];
            EXPECT_EQ(static_cast<std::uint32_t>(cp437ToUnicode(byte)),
                      static_cast<std::uint32_t>(glyph))
                << "byte " << hex(byte);
            // The blank bytes give back the space's byte, which is the blank that stays.
            const std::uint8_t back = (byte == 0x00 || byte == 0xFF) ? 0x20 : byte;
            EXPECT_EQ(cp437FromUnicode(glyph), std::optional<std::uint8_t>(back))
                << "glyph of byte " << hex(byte);
        }
    }
}

TEST(Cp437, NoByteBecomesAControlCharacter)
{
    for (int b = 0; b < 256; ++b) {
        const char32_t g = cp437ToUnicode(static_cast<std::uint8_t>(b));
        // Rules out the three control ranges: below 0x20, DEL at 0x7F, and 0x80 to 0x9F. A
        // terminal would act on such a character instead of drawing it.
        EXPECT_TRUE(g >= 0x20 && g != 0x7F && !(g >= 0x80 && g < 0xA0)) << "byte " << hex(b);
    }
}

TEST(Cp437, EveryGlyphLeadsBackToItsByte)
{
    // A typo in the table shows up as two bytes with one glyph.
    for (int b = 1; b < 255; ++b) {
        // The loop runs from 1 to 254 because bytes 0 and 255 show as a space, whose way back
        // leads to 0x20 and not to them.
        const auto byte = static_cast<std::uint8_t>(b);
        const auto back = cp437FromUnicode(cp437ToUnicode(byte));
        // Must be an ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(back.has_value()) << "byte " << hex(b);
        EXPECT_EQ(*back, byte) << "byte " << hex(b);
    }
}

TEST(Cp437, CharactersOutsideTheCodePageHaveNoByte)
{
    // U+00A0 is here because byte 255 shows as an ordinary space, so the no-break space belongs to
    // no byte. U+1F600 does not fit in 16 bits and must not be cut down to some other character.
    for (char32_t c : {U'\u4E2D', U'\u00A0', U'\u20AC', U'\U0001F600'})
        EXPECT_FALSE(cp437FromUnicode(c).has_value())
            << "U+" << std::hex << static_cast<std::uint32_t>(c);
}

struct FallbackCase {
    std::uint8_t byte;
    char ascii;
    LineGlyph line;
};

// Single and double frames share their substitutes: 0xDA and 0xC9 are both a '+' and an upper left
// corner. Accented letters lose the accent, as 0x82 becomes 'e', and have LineGlyph::None, so the
// letter is what is left to show.
TEST(Cp437, FallbackUsesLineDrawingForFramesAndPlainLettersElsewhere)
{
    using L = LineGlyph;
    // clang-format off
    const FallbackCase cases[] = {
        {0xC9, '+', L::ULCorner}, {0xBB, '+', L::URCorner}, {0xC8, '+', L::LLCorner},
        {0xBC, '+', L::LRCorner}, {0xCD, '-', L::HLine},    {0xBA, '|', L::VLine},
        {0xDA, '+', L::ULCorner}, {0xC4, '-', L::HLine},    {0xB3, '|', L::VLine},
        {0xCC, '+', L::LTee},     {0xB9, '+', L::RTee},     {0xCB, '+', L::TTee},
        {0xCA, '+', L::BTee},     {0xCE, '+', L::Plus},     {0xB0, ':', L::CheckerBoard},
        {0xB1, ':', L::CheckerBoard}, {0xDB, '#', L::Block}, {0xFE, '#', L::Block},
        {0xDC, '_', L::BottomLine}, {0xDF, '-', L::TopLine}, {0x1E, '^', L::UpArrow},
        {0x1F, 'v', L::DownArrow}, {0x10, '>', L::RightArrow}, {0x11, '<', L::LeftArrow},
        {0x82, 'e', L::None},     {0x8E, 'A', L::None},     {0xA4, 'n', L::None},
        {0xE1, 'B', L::None},     {0x41, 'A', L::None},     {0x7E, '~', L::None},
        {0x00, ' ', L::None},     {0xFF, ' ', L::None},     {0x09, 'o', L::None},
    };
    // clang-format on
    for (const auto& c : cases) {
        const Cp437Fallback f = cp437Fallback(c.byte);
        EXPECT_EQ(f.ascii, c.ascii) << "byte " << hex(c.byte);
        EXPECT_EQ(f.line, c.line) << "byte " << hex(c.byte);
    }
}

TEST(Cp437, EveryFallbackIsPrintableAscii)
{
    for (int b = 0; b < 256; ++b) {
        const char a = cp437Fallback(static_cast<std::uint8_t>(b)).ascii;
        // Holds whether char is signed or not: a byte above 0x7F fails the first comparison as a
        // negative number, or the second as a large one.
        EXPECT_TRUE(a >= 0x20 && a < 0x7F) << "byte " << hex(b);
    }
}

TEST(Cp437, EveryBoxPieceHasALineDrawingForm)
{
    // Frames join up only if no piece among them falls back to a letter.
    for (int b = 0xB3; b <= 0xDA; ++b)
        EXPECT_NE(cp437Fallback(static_cast<std::uint8_t>(b)).line, LineGlyph::None)
            << "byte " << hex(b);
}

}  // namespace
}  // namespace platform
