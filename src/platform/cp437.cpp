#include "platform/cp437.h"

#include <array>
#include <unordered_map>

namespace platform {

namespace {

// clang-format off
// Bytes 0 .. 31 and 127: the glyphs the PC's character ROM shows for them. Byte 0 is blank.
constexpr std::array<char32_t, 32> kLowGlyphs = {
    U' ',     U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};
// Kept out of the arrays, since one ends at 31 and the other begins at 128; a function that
// indexes them by byte needs its own test for 127.
constexpr char32_t kHouse = U'\u2302';  // byte 127

// Bytes 128 .. 255. Byte 255 is the PC's non-breaking space, shown as a plain blank.
constexpr std::array<char32_t, 128> kHighGlyphs = {
    // 0x80: accented capitals and small letters
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    // 0xA0
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // 0xB0: shades, then single and double box drawing
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 0xE0: Greek and mathematics
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U' ',
};

using L = LineGlyph;

// Stand-ins for bytes 0 .. 31 (127 is handled apart).
constexpr std::array<Cp437Fallback, 32> kLowFallback = {{
    {' ', L::None},      {'o', L::None},      {'o', L::None},      {'*', L::None},
    {'*', L::Diamond},   {'*', L::None},      {'*', L::None},      {'o', L::Bullet},
    {'#', L::None},      {'o', L::None},      {'#', L::None},      {'*', L::None},
    {'*', L::None},      {'*', L::None},      {'*', L::None},      {'*', L::None},
    {'>', L::RightArrow}, {'<', L::LeftArrow}, {'|', L::None},     {'!', L::None},
    {'P', L::None},      {'S', L::None},      {'-', L::None},      {'|', L::None},
    {'^', L::UpArrow},   {'v', L::DownArrow}, {'>', L::RightArrow}, {'<', L::LeftArrow},
    {'+', L::LLCorner},  {'-', L::None},      {'^', L::UpArrow},   {'v', L::DownArrow},
}};

// Stand-ins for bytes 128 .. 255: letters lose their accents, every box-drawing piece (single
// or double) becomes the terminal's single-line piece of the same shape.
constexpr std::array<Cp437Fallback, 128> kHighFallback = {{
    // 0x80
    {'C', L::None}, {'u', L::None}, {'e', L::None}, {'a', L::None},
    {'a', L::None}, {'a', L::None}, {'a', L::None}, {'c', L::None},
    {'e', L::None}, {'e', L::None}, {'e', L::None}, {'i', L::None},
    {'i', L::None}, {'i', L::None}, {'A', L::None}, {'A', L::None},
    // 0x90
    {'E', L::None}, {'a', L::None}, {'A', L::None}, {'o', L::None},
    {'o', L::None}, {'o', L::None}, {'u', L::None}, {'u', L::None},
    {'y', L::None}, {'O', L::None}, {'U', L::None}, {'c', L::None},
    {'L', L::Sterling}, {'Y', L::None}, {'P', L::None}, {'f', L::None},
    // 0xA0
    {'a', L::None}, {'i', L::None}, {'o', L::None}, {'u', L::None},
    {'n', L::None}, {'N', L::None}, {'a', L::None}, {'o', L::None},
    {'?', L::None}, {'-', L::None}, {'-', L::None}, {'/', L::None},
    {'/', L::None}, {'!', L::None}, {'<', L::None}, {'>', L::None},
    // 0xB0: shades; box pieces
    {':', L::CheckerBoard}, {':', L::CheckerBoard}, {'#', L::CheckerBoard}, {'|', L::VLine},
    {'+', L::RTee},     {'+', L::RTee},     {'+', L::RTee},     {'+', L::URCorner},
    {'+', L::URCorner}, {'+', L::RTee},     {'|', L::VLine},    {'+', L::URCorner},
    {'+', L::LRCorner}, {'+', L::LRCorner}, {'+', L::LRCorner}, {'+', L::URCorner},
    // 0xC0
    {'+', L::LLCorner}, {'+', L::BTee},     {'+', L::TTee},     {'+', L::LTee},
    {'-', L::HLine},    {'+', L::Plus},     {'+', L::LTee},     {'+', L::LTee},
    {'+', L::LLCorner}, {'+', L::ULCorner}, {'+', L::BTee},     {'+', L::TTee},
    {'+', L::LTee},     {'-', L::HLine},    {'+', L::Plus},     {'+', L::BTee},
    // 0xD0
    {'+', L::BTee},     {'+', L::TTee},     {'+', L::TTee},     {'+', L::LLCorner},
    {'+', L::LLCorner}, {'+', L::ULCorner}, {'+', L::ULCorner}, {'+', L::Plus},
    {'+', L::Plus},     {'+', L::LRCorner}, {'+', L::ULCorner}, {'#', L::Block},
    {'_', L::BottomLine}, {'#', L::Block},  {'#', L::Block},    {'-', L::TopLine},
    // 0xE0
    {'a', L::None}, {'B', L::None}, {'G', L::None}, {'p', L::Pi},
    {'S', L::None}, {'s', L::None}, {'u', L::None}, {'t', L::None},
    {'F', L::None}, {'O', L::None}, {'O', L::None}, {'d', L::None},
    {'8', L::None}, {'f', L::None}, {'e', L::None}, {'n', L::None},
    // 0xF0
    {'=', L::None}, {'+', L::PlusMinus}, {'>', L::GreaterEqual}, {'<', L::LessEqual},
    {'|', L::None}, {'|', L::None}, {'/', L::None}, {'~', L::None},
    {'o', L::Degree}, {'.', L::Bullet}, {'.', L::None}, {'v', L::None},
    {'n', L::None}, {'2', L::None}, {'#', L::Block}, {' ', L::None},
}};
// clang-format on

}  // namespace

// The tests run upwards, so each relies on the earlier ones having taken the lower bytes. Together
// they cover the whole uint8_t range, so no error result is needed.
char32_t cp437ToUnicode(std::uint8_t b)
{
    if (b < 32)
        return kLowGlyphs[b];
    if (b < 127)
        return b;
    if (b == 127)
        return kHouse;
    // b is 128 to 255 here, so the index stays within 0 to 127. Byte 196 gives index 68, which is
    // U+2500, the single horizontal line.
    return kHighGlyphs[b - 128];
}

// The match is exact, with no folding of look-alikes: U+00B5 gives 230, but the Greek small mu
// U+03BC gives nothing. Results below 32 are possible, as U+263A gives 1; glyphOf() therefore
// takes only results from 0x80 up.
std::optional<std::uint8_t> cp437FromUnicode(char32_t c)
{
    // Printable ASCII needs no lookup, and a blank is answered here as 32. Control characters and
    // U+007F go on to the map and find nothing, because bytes 1 to 31 and 127 are entered under
    // their screen glyphs.
    if (c >= 32 && c < 127)
        return static_cast<std::uint8_t>(c);
    // Found once: decoding text asks this for every character beyond ASCII.
    static const std::unordered_map<char32_t, std::uint8_t> bytes = [] {
        std::unordered_map<char32_t, std::uint8_t> m;
        // Bytes 0 and 255 are left out because they show the same blank as 32. emplace keeps the
        // first entry for a key, so if two bytes shared a glyph the lower one would win.
        for (int b = 1; b < 255; ++b)
            m.emplace(cp437ToUnicode(static_cast<std::uint8_t>(b)), static_cast<std::uint8_t>(b));
        return m;
    }();
    if (auto it = bytes.find(c); it != bytes.end())
        return it->second;
    return std::nullopt;
}

// The ranges and table positions must stay in step with cp437ToUnicode(), or a terminal without
// Unicode shows a different shape for the same byte.
Cp437Fallback cp437Fallback(std::uint8_t b)
{
    if (b < 32)
        return kLowFallback[b];
    // Below 127 the cast keeps the value even where char is signed.
    if (b < 127)
        return {static_cast<char>(b), L::None};
    if (b == 127)
        return {'^', L::None};
    // Single and double lines meet here: 196 (index 68) and 205 (index 77) both give '-' with
    // HLine.
    return kHighFallback[b - 128];
}

}  // namespace platform
