#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/screen_buffer.h"
#include "platform/text_decoding.h"

// The widest row a view can draw; rows of wider views are cut here.
constexpr int maxViewWidth = 1024;

using TCell = platform::Cell;
using platform::TextStyle;

// Columns that a text (up to a NUL) takes when shown in a style.
int textColumns(std::string_view text, const TextStyle& style);

// The characters of a text (up to a NUL) as a style shows them: the column each starts in,
// the columns it takes and its glyph (a combining mark is in its base's glyph; a tab stop is
// as many blanks as it takes columns).
struct ShownChar {
    int column;
    int columns;
    platform::Glyph glyph;
};
std::vector<ShownChar> shownChars(std::string_view text, const TextStyle& style);

// One row of cells that a view fills before writing it with writeLine or writeBuf.
class TDrawBuffer {
public:
    // Every cell a blank in the default colours. Views make one for each row they draw: the
    // cells are set as words, many at a time, not one by one as their own initialisers would.
    TDrawBuffer() { blank(maxViewWidth); }
    // Only the first `cells` blank, for a view that writes out no more than that many: filling
    // the whole row for a narrow view would cost more than drawing it.
    explicit TDrawBuffer(int cells)
    {
        blank(cells < 0 ? 0 : cells < maxViewWidth ? cells : maxViewWidth);
    }
    void moveChar(int indent, char c, std::uint8_t attr, int count);
    // Copies text (stopping at a NUL); returns the number of cells written.
    int moveStr(int indent, std::string_view str, std::uint8_t attr);
    // Text with ~ marking highlighted parts: low byte of attrs normal, high byte highlight.
    int moveCStr(int indent, std::string_view str, std::uint16_t attrs);
    void moveBuf(int indent, const char* src, std::uint8_t attr, int count);
    // Data text (up to a NUL) in a style, without its first `skip` columns, at most `width`
    // columns from indent on; returns the columns drawn. A wide character that the edge at
    // `skip` or at `skip + width` cuts shows as blanks; a combining mark joins the cell of the
    // character before it.
    int moveText(int indent, std::string_view text, const TextStyle& style, std::uint8_t attr,
                 int skip, int width);
    void putAttribute(int indent, std::uint8_t attr);
    void putChar(int indent, char c);
    // One glyph at indent, a wide one over two cells; returns the columns it takes. The
    // caller sees to it that those columns are the ones wanted.
    int putGlyph(int indent, platform::Glyph g, std::uint8_t attr);

    union {
        TCell data[maxViewWidth];
    };

private:
    void blank(int cells)
    {
        const std::uint32_t w = TCell{}.word();
        for (int i = 0; i < cells; ++i)
            std::memcpy(static_cast<void*>(&data[i]), &w, sizeof w);
    }
};

// Length of a ~highlighted~ text without its tildes.
int cstrlen(std::string_view s);
