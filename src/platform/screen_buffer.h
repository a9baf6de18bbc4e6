#pragma once
// A screen as the DOS text mode has it: a grid of cells, each one CP437 byte and one
// attribute byte (low nibble foreground, high nibble background, the 16 PC colours).

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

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

    // The characters of one row as CP437 bytes (for tests and the headless driver).
    std::string rowText(int y) const;

    bool operator==(const ScreenBuffer&) const = default;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Cell> cells_;
};

}  // namespace platform
