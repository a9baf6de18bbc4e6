#pragma once
#include <cstdint>
#include <string_view>

#include "platform/screen_buffer.h"

// The widest row a view can draw; rows of wider views are cut here.
constexpr int maxViewWidth = 1024;

using TCell = platform::Cell;

// One row of cells that a view fills before writing it with writeLine or writeBuf.
class TDrawBuffer {
public:
    void moveChar(int indent, char c, std::uint8_t attr, int count);
    // Copies text (stopping at a NUL); returns the number of cells written.
    int moveStr(int indent, std::string_view str, std::uint8_t attr);
    // Text with ~ marking highlighted parts: low byte of attrs normal, high byte highlight.
    int moveCStr(int indent, std::string_view str, std::uint16_t attrs);
    void moveBuf(int indent, const char* src, std::uint8_t attr, int count);
    void putAttribute(int indent, std::uint8_t attr);
    void putChar(int indent, char c);

    TCell data[maxViewWidth];
};

// Length of a ~highlighted~ text without its tildes.
int cstrlen(std::string_view s);
