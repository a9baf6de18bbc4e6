#include "platform/terminal_glyphs.h"

#include <climits>
#include <cwchar>

#include "platform/cp437.h"

namespace platform {

namespace {

// Each line-drawing glyph as the VT100's alternate set names it, and as Unicode shows it.
struct LineGlyphCodes {
    char vt100;
    char32_t unicode;
};
LineGlyphCodes lineGlyphCodes(LineGlyph g)
{
    switch (g) {
    case LineGlyph::None: break;
    case LineGlyph::ULCorner: return {'l', U'\u250C'};
    case LineGlyph::URCorner: return {'k', U'\u2510'};
    case LineGlyph::LLCorner: return {'m', U'\u2514'};
    case LineGlyph::LRCorner: return {'j', U'\u2518'};
    case LineGlyph::LTee: return {'t', U'\u251C'};
    case LineGlyph::RTee: return {'u', U'\u2524'};
    case LineGlyph::TTee: return {'w', U'\u252C'};
    case LineGlyph::BTee: return {'v', U'\u2534'};
    case LineGlyph::Plus: return {'n', U'\u253C'};
    case LineGlyph::HLine: return {'q', U'\u2500'};
    case LineGlyph::VLine: return {'x', U'\u2502'};
    case LineGlyph::Block: return {'0', U'\u2588'};
    case LineGlyph::CheckerBoard: return {'a', U'\u2592'};
    case LineGlyph::TopLine: return {'o', U'\u23BA'};
    case LineGlyph::BottomLine: return {'s', U'\u23BD'};
    case LineGlyph::UpArrow: return {'-', U'\u2191'};
    case LineGlyph::DownArrow: return {'.', U'\u2193'};
    case LineGlyph::LeftArrow: return {',', U'\u2190'};
    case LineGlyph::RightArrow: return {'+', U'\u2192'};
    case LineGlyph::Diamond: return {'`', U'\u25C6'};
    case LineGlyph::Bullet: return {'~', U'\u00B7'};
    case LineGlyph::Degree: return {'f', U'\u00B0'};
    case LineGlyph::PlusMinus: return {'g', U'\u00B1'};
    case LineGlyph::LessEqual: return {'y', U'\u2264'};
    case LineGlyph::GreaterEqual: return {'z', U'\u2265'};
    case LineGlyph::Pi: return {'{', U'\u03C0'};
    case LineGlyph::Sterling: return {'}', U'\u00A3'};
    }
    // A zero vt100 tells codePageGlyphs that the byte has no line-drawing form.
    return {0, 0};
}

// The locale's bytes for c, when it shows c one cell wide; empty otherwise.
std::string narrowGlyph(char32_t c)
{
    const auto wc = static_cast<wchar_t>(c);
    // wcwidth gives -1 for unprintable characters, 0 for combining ones and 2 for wide ones; each
    // would break the rule of one cell per byte.
    if (::wcwidth(wc) != 1)
        return {};
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    const std::size_t n = std::wcrtomb(bytes, wc, &state);
    return n == static_cast<std::size_t>(-1) ? std::string() : std::string(bytes, n);
}

// The terminal's character for VT100 line-drawing character c (acsc lists them in pairs).
char acsChar(std::string_view acsc, char c)
{
    // Steps by pairs so that a mapped character is not taken for a name: in "lqqx", q gives x, not
    // q. An odd last character is ignored.
    for (std::size_t i = 0; i + 1 < acsc.size(); i += 2)
        if (acsc[i] == c)
            return acsc[i + 1];
    return 0;
}

}  // namespace

// Alt flags are only set here, not cleared, so g must arrive with them false, as a new
// CodePageGlyphs has them.
void codePageGlyphs(CodePageGlyphs& g, bool unicode, std::string_view acsc)
{
    for (int i = 0; i < 256; ++i) {
        const auto byte = static_cast<std::uint8_t>(i);
        // A glyph the locale does not know, or shows twice as wide, would shift the row.
        if (unicode) {
            g.bytes[byte] = narrowGlyph(cp437ToUnicode(byte));
            if (!g.bytes[byte].empty())
                continue;
        }
        const Cp437Fallback fb = cp437Fallback(byte);
        // Stored first, so the steps below may give up without leaving the entry empty.
        g.bytes[byte] = std::string(1, fb.ascii);
        const LineGlyphCodes line = lineGlyphCodes(fb.line);
        if (line.vt100 == 0)
            continue;
        if (unicode) {
            if (std::string u = narrowGlyph(line.unicode); !u.empty())
                g.bytes[byte] = u;
        } else if (const char c = acsChar(acsc, line.vt100)) {
            g.bytes[byte] = std::string(1, c);
            // The character means the line glyph only in the alternate set; in the normal set it
            // would show as itself.
            g.alt[byte] = true;
        }
    }
}

}  // namespace platform
