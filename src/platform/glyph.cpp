#include "platform/glyph.h"

#include <array>
#include <unordered_map>
#include <vector>

#include "platform/cp437.h"

namespace platform {

namespace {

// Clusters are few (those of the bulletins shown) and live as long as the program: the same
// cluster always gets the same glyph, so cells compare as numbers.
struct ClusterTable {
    std::vector<std::u32string> clusters;
    std::unordered_map<std::u32string, Glyph> index;
};
ClusterTable& clusterTable()
{
    static ClusterTable table;
    return table;
}
// Beyond this many distinct clusters a new one shows its base character alone.
constexpr std::size_t maxClusters = 1u << 20;

// A letter and one combining mark that Latin-1 has as one character (text written in
// decomposed form, as some systems save it): that character, else 0.
char32_t composeLatin1(char32_t base, char32_t mark)
{
    // The capitals U+00C0..U+00DD by their base letter and mark; the small letters are the
    // same 0x20 further on.
    struct Composed {
        char32_t ch, base, mark;
    };
    static constexpr Composed capitals[] = {
        {0xC0, 'A', 0x300}, {0xC1, 'A', 0x301}, {0xC2, 'A', 0x302}, {0xC3, 'A', 0x303},
        {0xC4, 'A', 0x308}, {0xC5, 'A', 0x30A}, {0xC7, 'C', 0x327}, {0xC8, 'E', 0x300},
        {0xC9, 'E', 0x301}, {0xCA, 'E', 0x302}, {0xCB, 'E', 0x308}, {0xCC, 'I', 0x300},
        {0xCD, 'I', 0x301}, {0xCE, 'I', 0x302}, {0xCF, 'I', 0x308}, {0xD1, 'N', 0x303},
        {0xD2, 'O', 0x300}, {0xD3, 'O', 0x301}, {0xD4, 'O', 0x302}, {0xD5, 'O', 0x303},
        {0xD6, 'O', 0x308}, {0xD9, 'U', 0x300}, {0xDA, 'U', 0x301}, {0xDB, 'U', 0x302},
        {0xDC, 'U', 0x308}, {0xDD, 'Y', 0x301},
    };
    if (base == 'y' && mark == 0x308)
        return 0xFF;
    const bool small = base >= 'a' && base <= 'z';
    const char32_t capital = small ? base - 0x20 : base;
    for (const Composed& c : capitals)
        if (c.base == capital && c.mark == mark)
            return small ? c.ch + 0x20 : c.ch;
    return 0;
}

}  // namespace

Glyph glyphOf(char32_t c, bool wide)
{
    if (c < 0x80)
        return c;
    // Only bytes of the upper half: below 128 a glyph is the character of that value.
    if (!wide) {
        if (auto byte = cp437FromUnicode(c); byte && *byte >= 0x80)
            return *byte;
    }
    return (kGlyphUnicode + c) | (wide ? kGlyphWide : 0);
}

Glyph clusterGlyph(std::u32string_view chars, bool wide)
{
    if (chars.empty())
        return ' ';
    if (chars.size() == 1)
        return glyphOf(chars[0], wide);
    if (chars.size() == 2 && !wide) {
        if (const char32_t c = composeLatin1(chars[0], chars[1]))
            return glyphOf(c, false);
    }
    ClusterTable& t = clusterTable();
    std::u32string key(chars);
    if (auto it = t.index.find(key); it != t.index.end())
        return it->second | (wide ? kGlyphWide : 0);
    if (t.clusters.size() >= maxClusters)
        return glyphOf(chars[0], wide);
    const Glyph g = kGlyphCluster + static_cast<Glyph>(t.clusters.size());
    t.clusters.push_back(key);
    t.index.emplace(std::move(key), g);
    return g | (wide ? kGlyphWide : 0);
}

std::u32string glyphChars(Glyph g)
{
    g &= kGlyphMask;
    if (g == kWideRight)
        return {};
    if (g < kGlyphUnicode)
        return std::u32string(1, cp437ToUnicode(static_cast<std::uint8_t>(g)));
    const Glyph v = g & ~kGlyphWide;
    if (v >= kGlyphCluster) {
        const ClusterTable& t = clusterTable();
        const std::size_t i = v - kGlyphCluster;
        return i < t.clusters.size() ? t.clusters[i] : std::u32string(1, U'\uFFFD');
    }
    return std::u32string(1, static_cast<char32_t>(v - kGlyphUnicode));
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void appendGlyphUtf8(std::string& out, Glyph g)
{
    for (char32_t c : glyphChars(g))
        appendUtf8(out, c);
}

}  // namespace platform
