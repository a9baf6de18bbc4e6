#pragma once
// What a screen cell shows. Values 0..255 are CP437 bytes, as the DOS screen has them; every
// other value stands for Unicode text that has no CP437 byte: one character, or a character
// with the combining marks that stay with it (a cluster, kept in a program-wide table). A
// character two cells wide is marked so, and the cell to its right holds kWideRight.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

using Glyph = std::uint32_t;  // 24 bits are kept in a cell

constexpr Glyph kGlyphUnicode = 0x100;     // + the character, for one without combining marks
constexpr Glyph kGlyphCluster = 0x400000;  // + the index of a cluster in the table
constexpr Glyph kGlyphWide = 0x800000;     // flag: takes this cell and the next
constexpr Glyph kWideRight = 0x3FFFFF;     // the right half of a wide character
constexpr Glyph kGlyphMask = 0xFFFFFF;

// The glyph of one character: its CP437 byte when it has one (so that a terminal without
// Unicode still shows it), else the Unicode character itself.
Glyph glyphOf(char32_t c, bool wide);
// The glyph of a base character and the combining marks after it; a Latin letter with one
// mark that Latin-1 has as one letter (e and U+0301) is that letter, so that it shows and is
// found as the same letter written in one character.
Glyph clusterGlyph(std::u32string_view chars, bool wide);

inline bool isWide(Glyph g) { return (g & kGlyphWide) != 0; }

// The Unicode characters a glyph shows (CP437 bytes as their screen glyphs); nothing for
// kWideRight.
std::u32string glyphChars(Glyph g);
// The same as UTF-8.
void appendGlyphUtf8(std::string& out, Glyph g);
void appendUtf8(std::string& out, char32_t c);

}  // namespace platform
