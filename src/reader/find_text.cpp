#include "reader/find_text.h"

#include <algorithm>
#include <cstring>

namespace {

// ASCII case only: CP437's accented capitals have lower-case forms that are not one fixed
// distance away, and are left to match exactly.
unsigned char lower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// The caller must see to it that at + text.size() stays within the line, as line[at + i] is not
// checked; findFrom's loop condition does so.
bool matchesAt(std::string_view line, std::size_t at, std::string_view text, bool exact)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto a = static_cast<unsigned char>(line[at + i]);
        auto b = static_cast<unsigned char>(text[i]);
        if (exact ? a != b : lower(a) != lower(b))
            return false;
    }
    return true;
}

// Only ASCII capitals ask for an exact match: a typed accented capital leaves case ignored for the
// other letters.
bool caseMatters(std::span<const platform::Glyph> text)
{
    return std::any_of(text.begin(), text.end(),
                       [](platform::Glyph g) { return g >= 'A' && g <= 'Z'; });
}

// A shown glyph against a typed one: the wide mark aside, the same glyph, or the same
// letter in another ASCII case.
bool sameGlyph(platform::Glyph shown, platform::Glyph typed, bool exact)
{
    shown &= ~platform::kGlyphWide;
    typed &= ~platform::kGlyphWide;
    // The casts below keep one byte, so two different characters from kGlyphUnicode up could come
    // out equal; they are compared whole instead.
    if (exact || shown >= platform::kGlyphUnicode || typed >= platform::kGlyphUnicode)
        return shown == typed;
    return lower(static_cast<unsigned char>(shown)) == lower(static_cast<unsigned char>(typed));
}

std::vector<ShownMatch> glyphMatches(std::string_view line, std::span<const platform::Glyph> text,
                                     const TextStyle& style)
{
    std::vector<ShownMatch> matches;
    const std::vector<ShownChar> shown = shownChars(line, style);
    // An empty text must stop here: the loop below would match it without moving on, and would
    // look for its last character at index at - 1.
    if (text.empty() || text.size() > shown.size())
        return matches;
    const bool exact = caseMatters(text);
    // The step depends on the outcome: one character after a miss, the whole text after a match.
    // So "aa" in "aaaa" is found at 0 and 2, not at 1.
    for (std::size_t at = 0; at + text.size() <= shown.size();) {
        bool same = true;
        for (std::size_t i = 0; i < text.size() && same; ++i)
            same = sameGlyph(shown[at + i].glyph, text[i], exact);
        if (!same) {
            ++at;
            continue;
        }
        const ShownChar& last = shown[at + text.size() - 1];
        // Characters may take several columns, so the width runs to the end of the last one: a
        // match from column 6 whose last character takes 2 columns at 9 is 9 + 2 - 6 = 5 wide.
        matches.push_back({shown[at].column, last.column + last.columns - shown[at].column});
        at += text.size();
    }
    return matches;
}

// CP437 bytes as the glyphs they show.
FindText glyphsOf(std::string_view text)
{
    FindText glyphs;
    for (char c : text)
        glyphs.push_back(static_cast<unsigned char>(c));
    return glyphs;
}

// The text in CP437 bytes; nullopt when it holds a character that CP437 lacks.
std::optional<std::string> cp437Text(std::span<const platform::Glyph> text)
{
    std::string bytes;
    for (platform::Glyph g : text) {
        if (g >= platform::kGlyphUnicode)
            return std::nullopt;
        bytes += static_cast<char>(g);
    }
    return bytes;
}

std::optional<int> findFrom(std::string_view line, std::string_view text, int from, bool exact)
{
    // A negative `from` has to be refused before the cast below, which would turn it into a huge
    // index.
    if (text.empty() || text.size() > line.size() || from < 0)
        return std::nullopt;
    for (std::size_t at = static_cast<std::size_t>(from); at + text.size() <= line.size(); ++at)
        if (matchesAt(line, at, text, exact))
            return static_cast<int>(at);
    return std::nullopt;
}

}  // namespace

bool caseMatters(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::optional<int> findInLine(std::string_view line, std::string_view text, int from)
{
    return findFrom(line, text, from, caseMatters(text));
}

std::vector<int> matchColumns(std::string_view line, std::string_view text)
{
    std::vector<int> columns;
    const bool exact = caseMatters(text);
    for (auto at = findFrom(line, text, 0, exact); at;
         at = findFrom(line, text, *at + static_cast<int>(text.size()), exact))
        columns.push_back(*at);
    return columns;
}

std::vector<ShownMatch> shownMatches(std::string_view line, std::string_view text,
                                     const TextStyle& style)
{
    if (!style.plain())
        return glyphMatches(line, glyphsOf(text), style);
    std::vector<ShownMatch> matches;
    for (int column : matchColumns(line, text))
        matches.push_back({column, static_cast<int>(text.size())});
    return matches;
}

std::vector<ShownMatch> shownMatches(std::string_view line, std::span<const platform::Glyph> text,
                                     const TextStyle& style)
{
    if (!style.plain())
        return glyphMatches(line, text, style);
    if (const auto bytes = cp437Text(text))
        return shownMatches(line, *bytes, style);
    return {};  // a line shown in CP437 shows none of its characters
}

// With first 0 and width 10, a match of 4 at column 12 ends at 16, so the view moves to 16 - 10 =
// 6 and the match stands at its right edge. A match at column 3 with first 5 moves the view to 3.
int columnToShow(int first, int width, int column, int length)
{
    if (column < first || length > width)
        return column;
    if (column + length > first + width)
        return column + length - width;
    return first;
}

namespace {

// The first line, in the order findLine gives, where `match` finds the text.
template <class Match>
std::optional<LineMatch> firstLineWith(const BulletinLines& lines, int from, bool forward,
                                       Match match)
{
    const int count = static_cast<int>(lines.size());
    if (count <= 0)
        return std::nullopt;
    int i;
    if (forward)
        i = from + 1 >= 0 && from + 1 < count ? from + 1 : 0;
    else
        i = from - 1 >= 0 ? std::min(from - 1, count - 1) : count - 1;
    for (int n = 0; n < count; ++n) {
        if (const std::optional<ShownMatch> m = match(lines[static_cast<std::size_t>(i)]))
            return LineMatch{i, m->column, m->columns};
        i = forward ? (i + 1) % count : (i + count - 1) % count;
    }
    return std::nullopt;
}

std::optional<ShownMatch> firstOf(const std::vector<ShownMatch>& matches)
{
    if (matches.empty())
        return std::nullopt;
    return matches.front();
}

}  // namespace

std::optional<LineMatch> findLine(const BulletinLines& lines, std::string_view text, int from,
                                  bool forward, const TextStyle& style)
{
    if (text.empty())
        return std::nullopt;
    // Shown otherwise, the text is turned into glyphs once, not again for every line.
    if (!style.plain())
        return findLine(lines, glyphsOf(text), from, forward, style);
    return firstLineWith(lines, from, forward,
                         [&](std::string_view line) -> std::optional<ShownMatch> {
                             if (auto column = findInLine(line, text))
                                 return ShownMatch{*column, static_cast<int>(text.size())};
                             return std::nullopt;
                         });
}

std::optional<LineMatch> findLine(const BulletinLines& lines, std::span<const platform::Glyph> text,
                                  int from, bool forward, const TextStyle& style)
{
    if (text.empty())
        return std::nullopt;
    if (style.plain()) {
        if (const auto bytes = cp437Text(text))
            return findLine(lines, *bytes, from, forward, style);
        return std::nullopt;  // a line shown in CP437 shows none of its characters
    }
    return firstLineWith(lines, from, forward, [&](std::string_view line) {
        return firstOf(glyphMatches(line, text, style));
    });
}
