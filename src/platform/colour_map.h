#pragma once
// How a terminal shows the PC's attribute byte (low nibble foreground, high nibble background,
// PC colour order: black, blue, green, cyan, red, magenta, brown, light grey, then bright).

#include <cstdint>

namespace platform {

enum class ColourDepth : std::uint8_t {
    Sixteen,  // the PC's 16 colours, foreground and background
    Eight,    // 8 colours: bright foregrounds by bold, bright backgrounds fall back to dark
    Mono,     // no colour (or NO_COLOR): reverse video and bold keep what stands out
};

// ANSI colour numbers (as terminals and curses count them: red before blue), bright + 8.
namespace ansi {
constexpr short Black = 0, Red = 1, Green = 2, Yellow = 3, Blue = 4, Magenta = 5, Cyan = 6,
                White = 7;
}

struct TerminalStyle {
    short fg = -1;  // ANSI colour numbers; -1 on a monochrome terminal
    short bg = -1;
    bool bold = false;
    bool reverse = false;
    bool operator==(const TerminalStyle&) const = default;
};

TerminalStyle terminalStyle(std::uint8_t attr, ColourDepth depth);

}  // namespace platform
