#include "platform/screen_buffer.h"

#include <algorithm>
#include <cstring>

#include "platform/glyph.h"

namespace platform {

void ScreenBuffer::resize(int width, int height)
{
    width_ = width < 0 ? 0 : width;
    height_ = height < 0 ? 0 : height;
    cells_.assign(static_cast<std::size_t>(width_) * height_, Cell{});
}

void ScreenBuffer::fill(Cell c)
{
    const std::uint32_t w = c.word();
    for (auto& cell : cells_)
        std::memcpy(static_cast<void*>(&cell), &w, sizeof w);
}

bool beyondCp437(std::uint32_t words)
{
    static const std::uint32_t mask = Cell{0xFFFFFF & ~(kGlyphUnicode - 1), 0}.word();
    return (words & mask) != 0;
}

bool ScreenBuffer::settleWide(int fromRow, int toRow, int fromCol, int toCol)
{
    bool changed = false;
    const int first = std::max(fromCol, 1) - 1;
    const int end = std::min(toCol, width_ - 1) + 1;
    const int top = std::max(fromRow, 0), bottom = std::min(toRow, height_);
    // Mostly no cell holds a glyph beyond CP437: found row by row, many cells at a time. A
    // column or two (the edges of a band that moved) are passed over in one go for all the
    // rows, since each row's pass would cost more than its few cells.
    constexpr int kFewColumns = 4;
    auto anyBeyond = [&](int from, int to) {
        std::uint32_t any = 0;
        for (int y = from; y < to; ++y) {
            const Cell* row = &at(0, y);
            for (int x = first; x < end; ++x)
                any |= row[x].word();
        }
        return beyondCp437(any);
    };
    if (end - first <= kFewColumns && !anyBeyond(top, bottom))
        return false;
    for (int y = top; y < bottom; ++y) {
        Cell* row = &at(0, y);
        if (!anyBeyond(y, y + 1))
            continue;
        // A right half just inside is whole with the left half before it, which was settled.
        int x = first;
        if (x > 0 && row[x].ch == kWideRight && isWide(row[x - 1].ch))
            ++x;
        for (; x < end; ++x) {
            if (row[x].ch == kWideRight) {
                row[x].ch = ' ';  // its left half was not just before it
                changed = true;
            } else if (isWide(row[x].ch)) {
                if (x + 1 < width_ && row[x + 1].ch == kWideRight) {
                    ++x;
                } else {
                    row[x].ch = ' ';
                    changed = true;
                }
            }
        }
    }
    return changed;
}

std::string ScreenBuffer::rowText(int y) const
{
    std::string s;
    if (y < 0 || y >= height_)
        return s;
    s.reserve(width_);
    for (int x = 0; x < width_; ++x) {
        const Glyph g = at(x, y).ch;
        if (g < kGlyphUnicode)
            s.push_back(static_cast<char>(g));
        else if (g != kWideRight)
            s.push_back('?');
    }
    return s;
}

std::string ScreenBuffer::rowUtf8(int y) const
{
    std::string s;
    for (int x = 0; y >= 0 && y < height_ && x < width_; ++x)
        appendGlyphUtf8(s, at(x, y).ch);
    return s;
}

}  // namespace platform
