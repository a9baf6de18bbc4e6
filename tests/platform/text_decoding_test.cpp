#include "platform/text_decoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace {

using platform::Charset;
using platform::Glyph;

// One decoded character as the table writes it: the character, the bytes it took, its cells
// (0: a combining mark; -1: hidden) and what its cell shows.
struct Char {
    char32_t ch;
    int bytes;
    int width;
    Glyph glyph;
    // Lets EXPECT_EQ compare whole vectors of these, so a row fails on a wrong count as well as on
    // any wrong field.
    bool operator==(const Char&) const = default;
};

// The test framework finds this through the namespace of Char and uses it to print mismatches.
// std::hex stays in force on a stream until changed, hence the std::dec after each hexadecimal
// number.
std::ostream& operator<<(std::ostream& os, const Char& c)
{
    return os << "{U+" << std::hex << static_cast<unsigned>(c.ch) << std::dec << ", " << c.bytes
              << " bytes, " << c.width << " cells, glyph 0x" << std::hex << c.glyph << std::dec
              << "}";
}

// Depends on decodeChar reporting at least one byte and no more than the text has left: with 0 the
// loop would not end, and remove_prefix with too many is undefined. A hidden character is recorded
// as width -1 and glyph 0, whatever width and glyph the decoder filled in for it.
std::vector<Char> decodeAll(std::string_view text, Charset cs)
{
    std::vector<Char> out;
    while (!text.empty()) {
        const platform::TextChar t = platform::decodeChar(text, cs);
        out.push_back({t.ch, t.bytes, t.hidden ? -1 : t.width, t.hidden ? Glyph{0} : t.glyph});
        text.remove_prefix(t.bytes);
    }
    return out;
}

// The offset marks a glyph given by its code point, as opposed to a plain CP437 byte: é is
// expected as 0x82, but U+0151, which CP437 lacks, as U(0x151).
constexpr Glyph U(char32_t c) { return platform::kGlyphUnicode + c; }
// The same glyph with the flag for a character two cells wide, so the rows that use it also expect
// a width of 2.
constexpr Glyph W(char32_t c) { return (platform::kGlyphUnicode + c) | platform::kGlyphWide; }
constexpr Glyph FFFD = U(0xFFFD);
// An invalid byte: the byte itself, one cell of U+FFFD.
constexpr Char bad(unsigned char b) { return {b, 1, 1, FFFD}; }

struct Case {
    const char* name;
    Charset charset;
    // Some literals are written in two parts because a hexadecimal escape takes every hex digit
    // that follows: "\x80b" would be one escape, while "\x80" "b" is the byte 0x80 and then the
    // letter b.
    std::string bytes;
    std::vector<Char> expected;
};

TEST(TextDecoding, EachCharacterSetAsATable)
{
    // clang-format off
    const std::vector<Case> cases = {
        // UTF-8: valid forms of every length; a character CP437 has keeps its CP437 byte.
        {"ascii", Charset::Utf8, "a~", {{'a', 1, 1, 'a'}, {'~', 1, 1, '~'}}},
        {"two bytes in CP437", Charset::Utf8, "\xC3\xA9\xC2\xA3", {{0xE9, 2, 1, 0x82}, {0xA3, 2, 1, 0x9C}}},
        {"two bytes not in CP437", Charset::Utf8, "\xC5\x91", {{0x151, 2, 1, U(0x151)}}},
        {"three bytes", Charset::Utf8, "\xE2\x80\x94\xE2\x82\xAC", {{0x2014, 3, 1, U(0x2014)}, {0x20AC, 3, 1, U(0x20AC)}}},
        {"wide three bytes", Charset::Utf8, "\xE4\xB8\xAD", {{0x4E2D, 3, 2, W(0x4E2D)}}},
        {"wide four bytes", Charset::Utf8, "\xF0\x9F\x98\x80", {{0x1F600, 4, 2, W(0x1F600)}}},
        // A noncharacter, as every character whose width terminals do not agree on, shows as
        // U+FFFD in one cell.
        {"last code point", Charset::Utf8, "\xF4\x8F\xBF\xBF", {{0x10FFFF, 4, 1, U(0xFFFD)}}},
        {"unassigned, private use", Charset::Utf8, "\xCD\xB9\xEE\x80\x80", {{0x379, 2, 1, U(0xFFFD)}, {0xE000, 3, 1, U(0xFFFD)}}},
        {"combining mark", Charset::Utf8, "e\xCC\x81", {{'e', 1, 1, 'e'}, {0x301, 2, 0, U(0x301)}}},
        {"byte order mark and joiner hidden", Charset::Utf8, "\xEF\xBB\xBF" "a\xE2\x80\x8D\xE2\x80\xAE",
         {{0xFEFF, 3, -1, 0}, {'a', 1, 1, 'a'}, {0x200D, 3, -1, 0}, {0x202E, 3, -1, 0}}},
        // Invalid: each byte one U+FFFD.
        {"overlong two", Charset::Utf8, "\xC0\xAF\xC1\xBF", {bad(0xC0), bad(0xAF), bad(0xC1), bad(0xBF)}},
        {"overlong three", Charset::Utf8, "\xE0\x80\xAF", {bad(0xE0), bad(0x80), bad(0xAF)}},
        {"overlong four", Charset::Utf8, "\xF0\x8F\xBF\xBF", {bad(0xF0), bad(0x8F), bad(0xBF), bad(0xBF)}},
        {"surrogates", Charset::Utf8, "\xED\xA0\x80\xED\xBF\xBF", {bad(0xED), bad(0xA0), bad(0x80), bad(0xED), bad(0xBF), bad(0xBF)}},
        {"beyond U+10FFFF", Charset::Utf8, "\xF4\x90\x80\x80\xF5\xFF", {bad(0xF4), bad(0x90), bad(0x80), bad(0x80), bad(0xF5), bad(0xFF)}},
        {"stray continuation", Charset::Utf8, "a\x80" "b", {{'a', 1, 1, 'a'}, bad(0x80), {'b', 1, 1, 'b'}}},
        {"cut short at the end", Charset::Utf8, "a\xE2\x82", {{'a', 1, 1, 'a'}, bad(0xE2), bad(0x82)}},
        {"cut short before ascii", Charset::Utf8, "\xF0\x9F\x98z", {bad(0xF0), bad(0x9F), bad(0x98), {'z', 1, 1, 'z'}}},
        // Control characters show their CP437 glyph in every set, C1 ones too.
        {"controls in UTF-8", Charset::Utf8, "\t\x1b\x7f\xC2\x9B", {{9, 1, 1, 9}, {27, 1, 1, 27}, {127, 1, 1, 127}, {0x9B, 2, 1, 0x9B}}},
        {"controls in Latin-1", Charset::Latin1, "\t\x1b\x81\x9d", {{9, 1, 1, 9}, {27, 1, 1, 27}, {0x81, 1, 1, 0x81}, {0x9D, 1, 1, 0x9D}}},
        // Latin-1 with Windows-1252's printables.
        {"Latin-1 letters", Charset::Latin1, "Caf\xE9 \xA3", {{'C', 1, 1, 'C'}, {'a', 1, 1, 'a'}, {'f', 1, 1, 'f'}, {0xE9, 1, 1, 0x82}, {' ', 1, 1, ' '}, {0xA3, 1, 1, 0x9C}}},
        {"Windows-1252", Charset::Latin1, "\x80\x96\x97\x93\x94\x99", {{0x20AC, 1, 1, U(0x20AC)}, {0x2013, 1, 1, U(0x2013)}, {0x2014, 1, 1, U(0x2014)}, {0x201C, 1, 1, U(0x201C)}, {0x201D, 1, 1, U(0x201D)}, {0x2122, 1, 1, U(0x2122)}}},
        {"Latin-1 without CP437", Charset::Latin1, "\xFE\xA0", {{0xFE, 1, 1, U(0xFE)}, {0xA0, 1, 1, U(0xA0)}}},
        // CP437: every byte is its own glyph.
        {"CP437", Charset::Cp437, "\xE9\x80\x1b\xC3", {{0xE9, 1, 1, 0xE9}, {0x80, 1, 1, 0x80}, {27, 1, 1, 27}, {0xC3, 1, 1, 0xC3}}},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(decodeAll(c.bytes, c.charset), c.expected) << c.name;
}

// Cells as xterm and the C library count them; U+FFFD in one cell where terminals differ.
// Among them every code point that a terminal was seen to count otherwise than the program.
TEST(TextDecoding, CharacterWidths)
{
    using platform::CharCells;
    constexpr CharCells N = CharCells::Narrow, W = CharCells::Wide, M = CharCells::Mark,
                        H = CharCells::Hidden, U = CharCells::Unsure;
    const std::vector<std::pair<char32_t, CharCells>> cases = {
        {'a', N},
        {0xE9, N},
        {0xAD, N},
        {0x300, M},
        {0x36F, M},
        {0x370, N},
        {0x20D7, M},
        {0x10FF, N},
        {0x1100, W},
        {0x3042, W},
        {0xAC00, W},
        {0xD7A3, W},
        {0xD7A4, U},
        {0xFF21, W},
        {0xFF61, N},
        {0x1F600, W},
        {0x20000, W},
        {0xFE0F, M},
        {0x2014, N},
        {0xFFFD, N},
        {0x200B, H},
        {0x200D, H},
        {0x202E, H},
        {0xFEFF, H},
        // Marks that were counted as one cell.
        {0xCBF, M},
        {0xCC6, M},
        {0x10A01, M},
        {0x10A03, M},
        {0x10A05, M},
        {0x10A0F, M},
        {0x10A38, M},
        {0x10A3A, M},
        {0x10A3F, M},
        {0x1D242, M},
        {0x1D244, M},
        // Unassigned among them.
        {0x10A04, U},
        {0x10A07, U},
        {0x10A0B, U},
        {0x10A3B, U},
        {0x10A3E, U},
        // Musical format characters, no cell for xterm: hidden.
        {0x1D173, H},
        {0x1D17A, H},
        // Wide, counted as one cell.
        {0x3248, W},
        {0x324F, W},
        {0x4DC0, W},
        {0x4DFF, W},
        // A mark that was counted as wide; terminals differ on it.
        {0x16FE4, U},
        // Unassigned, private use, noncharacters, newer than the table.
        {0x378, U},
        {0x379, U},
        {0xE000, U},
        {0xF8FF, U},
        {0xF0000, U},
        {0x10FFFD, U},
        {0xFFFE, U},
        {0x1FAE8, U},
        {0x1FAFF, U},
        // Counted differently by older terminals: an emoji of Unicode 11, a wide letter of 14.
        {0x1F970, U},
        {0x1AFF0, U},
    };
    for (const auto& [c, cells] : cases) {
        EXPECT_EQ(platform::charCells(c), cells) << "U+" << std::hex << static_cast<unsigned>(c);
        EXPECT_EQ(platform::charWidth(c), cells == W                 ? 2
                                          : cells == M || cells == H ? 0
                                                                     : 1)
            << "U+" << std::hex << static_cast<unsigned>(c);
        EXPECT_EQ(platform::shownChar(c), cells == U ? U'\uFFFD' : c)
            << "U+" << std::hex << static_cast<unsigned>(c);
    }
}

TEST(TextDecoding, AutoTakesUtf8OnlyForValidTextWithAMultiByteCharacter)
{
    struct Sniff {
        const char* name;
        std::vector<std::string> pieces;
        bool utf8;
    };
    const std::vector<Sniff> cases = {
        {"ascii only", {"plain text\n"}, false},
        {"one accent", {"Caf\xC3\xA9\n"}, true},
        {"split between pieces", {"Caf\xC3", "\xA9 \xE2\x82", "\xAC"}, true},
        {"a four-byte one split thrice", {"\xF0", "\x9F", "\x98", "\x80"}, true},
        {"Latin-1", {"Caf\xE9\n"}, false},
        {"a bad byte after good ones", {"\xC3\xA9 \xFF"}, false},
        {"cut short at the end", {"\xC3\xA9\xE2\x82"}, false},
        {"a split one that goes wrong", {"\xE2\x82", "A"}, false},
        {"an overlong form", {"\xC3\xA9\xC0\xAF"}, false},
        {"empty", {}, false},
        // 0xE0 takes only A0..BF after it (below is an overlong form).
        {"a 0xE0-led one cut after its first byte", {"x\xE0", "\xA0\x80 y"}, true},
        {"a 0xE0-led one cut after its second byte", {"x\xE0\xA0", "\x80"}, true},
        {"an overlong 0xE0 form cut", {"\xC3\xA9\xE0", "\x80\x80"}, false},
        {"a stray byte right after a cut one", {"\xE0", "\xA0\x80\x80"}, false},
        {"a bad byte right after a cut one", {"\xE0", "\xA0\x80\xFF"}, false},
        {"a stray 0x80 in UTF-8 text", {"Caf\xC3\xA9 \x80 ok"}, false},
        {"a stray 0x80 starting a read", {"Caf\xC3\xA9", "\x80"}, false},
    };
    for (const Sniff& c : cases) {
        platform::Utf8Sniffer s;
        for (const std::string& p : c.pieces)
            s.feed(reinterpret_cast<const unsigned char*>(p.data()), p.size());
        EXPECT_EQ(s.isUtf8(), c.utf8) << c.name;
    }
}

// Files as auto reads them, in reads of 4096 bytes: a character cut by the end of a read, a
// stray byte.
TEST(TextDecoding, AutoDecidesForAFileWhateverItsReadsCut)
{
    const std::string lead(4095, 'a');
    struct File {
        const char* name;
        std::string bytes;
        Charset charset;
    };
    const File files[] = {
        {"0xE0-led, cut after its first byte", lead + "\xE0\xA0\x80\n", Charset::Utf8},
        {"0xE0-led, cut after its second byte", lead.substr(1) + "\xE0\xA0\x80\n", Charset::Utf8},
        {"an overlong 0xE0 form, cut", lead + "\xE0\x80\x80\n", Charset::Cp437},
        {"a stray 0x80 after UTF-8 text", "Caf\xC3\xA9\n" + lead + "\x80\n", Charset::Cp437},
        {"a stray 0x80 before it", "\x80 Caf\xC3\xA9\n", Charset::Cp437},
        {"UTF-8 only beyond the first read", lead + "a\xC3\xA9\n", Charset::Utf8},
    };
    for (const File& f : files) {
        ScratchDir dir;
        dir.write("F.TXT", f.bytes);
        EXPECT_EQ(platform::charsetForFile(Charset::Auto, "F.TXT"), f.charset) << f.name;
        EXPECT_EQ(platform::charsetForFile(Charset::Latin1, "F.TXT"), Charset::Latin1)
            << "only auto looks";
    }
}

TEST(TextDecoding, CharsetNames)
{
    EXPECT_EQ(platform::charsetFromName("cp437"), Charset::Cp437);
    EXPECT_EQ(platform::charsetFromName("UTF-8"), Charset::Utf8);
    EXPECT_EQ(platform::charsetFromName("utf8"), Charset::Utf8);
    EXPECT_EQ(platform::charsetFromName("latin1"), Charset::Latin1);
    EXPECT_EQ(platform::charsetFromName("auto"), Charset::Auto);
    // An unknown name and an empty one give no value at all, which the caller can tell apart from
    // Charset::Auto.
    EXPECT_EQ(platform::charsetFromName("koi8-r"), std::nullopt);
    EXPECT_EQ(platform::charsetFromName(""), std::nullopt);
}

}  // namespace
