#pragma once
// A screen as the DOS text mode has it: a grid of cells, each a glyph (a CP437 byte, or
// Unicode text for data shown in another character set: see glyph.h) and one attribute byte
// (low nibble foreground, high nibble background, the 16 PC colours).

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace platform {

// Cells of a screen: rows top to bottom - 1, columns left to right - 1.
struct Area {
    int top = 0, bottom = std::numeric_limits<int>::max();
    int left = 0, right = std::numeric_limits<int>::max();
    bool holdsRow(int y) const { return y >= top && y < bottom; }
    bool holds(int x, int y) const { return holdsRow(y) && x >= left && x < right; }
};

// Rows of `area` that a flush's buffer holds moved up by `rows` (down when negative) from
// where the last flush of the same buffer had them, between the area's columns; the rows
// brought in were drawn anew. rows 0: nothing moved.
struct MovedRows {
    Area area{0, 0, 0, 0};
    int rows = 0;
};

struct Cell {
    std::uint32_t ch : 24 = ' ';  // a Glyph
    std::uint32_t attr : 8 = 0x07;
    // The two fields fill the word: one comparison of it, not one per field.
    bool operator==(const Cell& o) const { return word() == o.word(); }
    // The cell as the 32-bit word it is stored in, so that loops over many cells run many at
    // a time.
    std::uint32_t word() const
    {
        std::uint32_t w;
        std::memcpy(&w, this, sizeof w);
        return w;
    }
};
static_assert(sizeof(Cell) == 4);

// Whether cells whose words were ORed together into `words` hold a glyph beyond CP437 (a wide
// character, a right half, Unicode text): most rows hold none, found many cells at a time.
bool beyondCp437(std::uint32_t words);

class ScreenBuffer {
public:
    ScreenBuffer() = default;
    ScreenBuffer(int width, int height) { resize(width, height); }

    void resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    Cell& at(int x, int y) { return cells_[static_cast<std::size_t>(y) * width_ + x]; }
    const Cell& at(int x, int y) const { return cells_[static_cast<std::size_t>(y) * width_ + x]; }
    void fill(Cell c);
    // Keeps every wide character whole: a left half without its right half beside it (a view
    // cut it, or drew over one half) and a right half without its left become blanks.
    // Rows fromRow to toRow - 1 only, and there columns fromCol to toCol - 1, when given
    // (cells that nothing wrote into since they were settled stay as they are; the cells just
    // beside the columns are looked at too, for a half of theirs that was overwritten).
    // Returns whether it changed a cell.
    bool settleWide(int fromRow = 0, int toRow = std::numeric_limits<int>::max(), int fromCol = 0,
                    int toCol = std::numeric_limits<int>::max());

    // The characters of one row as CP437 bytes (for tests and the headless driver); a cell
    // holding Unicode text reads as '?', the right half of a wide character as nothing.
    std::string rowText(int y) const;
    // The characters of one row as UTF-8, as a Unicode terminal shows them.
    std::string rowUtf8(int y) const;

    bool operator==(const ScreenBuffer&) const = default;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Cell> cells_;
};

}  // namespace platform
