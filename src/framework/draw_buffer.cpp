#include "framework/draw_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

bool inRange(int i) { return i >= 0 && i < maxViewWidth; }

std::string_view upToNul(std::string_view s)
{
    const std::size_t nul = s.find('\0');
    return nul == std::string_view::npos ? s : s.substr(0, nul);
}

// A cell keeps at most this many combining marks; more add nothing visible.
constexpr std::size_t maxMarks = 8;

// Walks the characters of a text as they are shown: `cell(column, width, glyph)` for each
// character or tab blank, `mark(ch)` for a combining mark that joins the cell before it.
template <typename Cell, typename Mark>
int layOut(std::string_view text, const TextStyle& style, int stop, Cell cell, Mark mark)
{
    const platform::Charset cs =
        style.charset == platform::Charset::Auto ? platform::Charset::Cp437 : style.charset;
    int col = 0;
    bool base = false;  // a character stands before, for a combining mark to join
    std::size_t i = 0;
    while (i < text.size()) {
        const platform::TextChar t = platform::decodeChar(text.substr(i), cs);
        // Past the stop only the marks of the last character are still wanted.
        if (col >= stop && !t.hidden && t.width != 0)
            break;
        i += t.bytes;
        if (t.hidden)
            continue;
        if (t.width == 0) {
            if (base) {
                mark(t.ch);
                continue;
            }
            // A mark with nothing before it is shown on a blank of its own.
            const char32_t both[2] = {U' ', t.ch};
            cell(col, 1, platform::clusterGlyph(std::u32string_view(both, 2), false));
            ++col;
            base = true;
            continue;
        }
        if (t.ch == '\t' && style.tabs > 0) {
            const int n = style.tabs - col % style.tabs;
            for (int k = 0; k < n; ++k)
                cell(col + k, 1, platform::Glyph{' '});
            col += n;
            base = false;
            continue;
        }
        cell(col, t.width, t.glyph);
        col += t.width;
        base = true;
    }
    return col;
}

}  // namespace

int textColumns(std::string_view text, const TextStyle& style)
{
    text = upToNul(text);
    if (style.plain())
        return static_cast<int>(text.size());
    return layOut(
        text, style, std::numeric_limits<int>::max(), [](int, int, platform::Glyph) {},
        [](char32_t) {});
}

void TDrawBuffer::moveChar(int indent, char c, std::uint8_t attr, int count)
{
    const int from = std::max(indent, 0);
    const int to = std::min(indent + count, maxViewWidth);
    // As words, many cells at a time (see the constructor).
    const std::uint32_t w = TCell{static_cast<std::uint8_t>(c), attr}.word();
    for (int i = from; i < to; ++i)
        std::memcpy(static_cast<void*>(data + i), &w, sizeof w);
}

int TDrawBuffer::moveStr(int indent, std::string_view str, std::uint8_t attr)
{
    int n = 0;
    for (char c : str) {
        if (c == '\0')
            break;
        if (inRange(indent + n))
            data[indent + n] = {static_cast<std::uint8_t>(c), attr};
        ++n;
    }
    return n;
}

int TDrawBuffer::moveCStr(int indent, std::string_view str, std::uint16_t attrs)
{
    bool high = false;
    int n = 0;
    for (char c : str) {
        if (c == '\0')
            break;
        if (c == '~') {
            high = !high;
            continue;
        }
        auto attr = static_cast<std::uint8_t>(high ? attrs >> 8 : attrs & 0xFF);
        if (inRange(indent + n))
            data[indent + n] = {static_cast<std::uint8_t>(c), attr};
        ++n;
    }
    return n;
}

void TDrawBuffer::moveBuf(int indent, const char* src, std::uint8_t attr, int count)
{
    // Only the part inside the buffer, each cell stored as the word it is (see the
    // constructor): the attribute's bits and the byte times the word of glyph 1, which puts
    // it where the glyph's bits are. Setting the fields one by one costs several times more.
    const int from = std::max(0, -indent);
    const int to = std::min(count, maxViewWidth - indent);
    const std::uint32_t high = TCell{0, attr}.word();
    const std::uint32_t one = TCell{1, 0}.word();
    for (int i = from; i < to; ++i) {
        const std::uint32_t w = high | static_cast<std::uint8_t>(src[i]) * one;
        std::memcpy(static_cast<void*>(data + indent + i), &w, sizeof w);
    }
}

std::vector<ShownChar> shownChars(std::string_view text, const TextStyle& style)
{
    std::vector<ShownChar> out;
    layOut(
        upToNul(text), style, std::numeric_limits<int>::max(),
        [&](int column, int width, platform::Glyph g) {
            out.push_back({column, width, g});
        },
        [&](char32_t mark) {
            if (out.empty())
                return;
            std::u32string chars = platform::glyphChars(out.back().glyph);
            if (chars.size() <= maxMarks) {
                chars.push_back(mark);
                out.back().glyph =
                    platform::clusterGlyph(chars, platform::isWide(out.back().glyph));
            }
        });
    return out;
}

int TDrawBuffer::moveText(int indent, std::string_view text, const TextStyle& style,
                          std::uint8_t attr, int skip, int width)
{
    text = upToNul(text);
    skip = std::max(skip, 0);
    width = std::max(width, 0);
    if (style.plain()) {
        if (text.size() <= static_cast<std::size_t>(skip))
            return 0;
        const int n = std::min(static_cast<int>(text.size()) - skip, width);
        moveBuf(indent, text.data() + skip, attr, n);
        return n;
    }
    const int end = skip + width;
    int lastCell = -1;  // where the character before a combining mark was drawn; -1: not drawn
    const int col = layOut(
        text, style, end,
        [&](int c, int w, platform::Glyph g) {
            lastCell = -1;
            if (c >= skip && c + w <= end) {
                const int at = indent + c - skip;
                putGlyph(at, g, attr);
                lastCell = at;
                return;
            }
            // Cut by an edge: the part inside shows as blanks.
            for (int k = 0; k < w; ++k)
                if (c + k >= skip && c + k < end && inRange(indent + c + k - skip))
                    data[indent + c + k - skip] = TCell{' ', attr};
        },
        [&](char32_t mark) {
            if (lastCell < 0 || !inRange(lastCell))
                return;
            const platform::Glyph g = data[lastCell].ch;
            std::u32string chars = platform::glyphChars(g);
            if (chars.size() > maxMarks)
                return;
            chars.push_back(mark);
            data[lastCell].ch = platform::clusterGlyph(chars, platform::isWide(g));
        });
    return std::clamp(col - skip, 0, width);
}

void TDrawBuffer::putAttribute(int indent, std::uint8_t attr)
{
    if (inRange(indent))
        data[indent].attr = attr;
}

void TDrawBuffer::putChar(int indent, char c)
{
    if (inRange(indent))
        data[indent].ch = static_cast<std::uint8_t>(c);
}

int TDrawBuffer::putGlyph(int indent, platform::Glyph g, std::uint8_t attr)
{
    if (inRange(indent))
        data[indent] = TCell{g, attr};
    if (!platform::isWide(g))
        return 1;
    if (inRange(indent + 1))
        data[indent + 1] = TCell{platform::kWideRight, attr};
    return 2;
}

int cstrlen(std::string_view s)
{
    return static_cast<int>(std::count_if(s.begin(), s.end(), [](char c) { return c != '~'; }));
}
