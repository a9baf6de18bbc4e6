#pragma once
// Code page 437, the character set of the DOS text screen, and how a Linux terminal shows it.

#include <cstdint>
#include <optional>

namespace platform {

// The Unicode character that shows CP437 byte b. Bytes 1..31 and 127 are their screen glyphs
// (9 is a circle, 27 a left arrow), never control characters; 0 and 255 show as a blank.
char32_t cp437ToUnicode(std::uint8_t b);

// The CP437 byte whose glyph is c, if there is one (the inverse of cp437ToUnicode; the blank
// bytes 0 and 255 are never given back).
std::optional<std::uint8_t> cp437FromUnicode(char32_t c);

// Characters of the terminal's own line-drawing set (the VT100 alternate character set),
// used for CP437 glyphs when the locale cannot show Unicode.
// clang-format off
enum class LineGlyph : std::uint8_t {
    None,
    ULCorner, URCorner, LLCorner, LRCorner,
    LTee, RTee, TTee, BTee, Plus, HLine, VLine,
    Block, CheckerBoard, TopLine, BottomLine,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    Diamond, Bullet, Degree, PlusMinus, LessEqual, GreaterEqual, Pi, Sterling,
};
// clang-format on

// How to show a CP437 byte on a terminal whose locale is not UTF-8: the line-drawing glyph
// when there is a fitting one, and always a printable ASCII stand-in (used alone when `line`
// is None, or when the terminal has no line-drawing set).
struct Cp437Fallback {
    char ascii;
    LineGlyph line;
};
Cp437Fallback cp437Fallback(std::uint8_t b);

}  // namespace platform
