#include "platform/colour_map.h"

#include <array>

namespace platform {

namespace {

// PC colours 0 .. 7 as ANSI colours; the PC's brown is the terminal's dark yellow.
constexpr std::array<short, 8> kPcToAnsi = {ansi::Black, ansi::Blue,    ansi::Green,  ansi::Cyan,
                                            ansi::Red,   ansi::Magenta, ansi::Yellow, ansi::White};

// How light each PC colour looks (the luma of the VGA palette), to choose reverse video.
constexpr std::array<int, 16> kLightness = {0,  19,  100, 119, 51,  70,  101, 170,
                                            85, 104, 185, 204, 136, 155, 236, 255};

short ansiOf(int pc) { return static_cast<short>(kPcToAnsi[pc & 7] + (pc & 8)); }

}  // namespace

TerminalStyle terminalStyle(std::uint8_t attr, ColourDepth depth)
{
    const int fg = attr & 0x0F;
    const int bg = attr >> 4;
    TerminalStyle s;
    switch (depth) {
    case ColourDepth::Sixteen:
        s.fg = ansiOf(fg);
        s.bg = ansiOf(bg);
        break;
    case ColourDepth::Eight:
        s.fg = ansiOf(fg & 7);
        s.bg = ansiOf(bg & 7);
        s.bold = (fg & 8) != 0;  // 8-colour terminals show bold text in the bright colour
        break;
    case ColourDepth::Mono:
        // Light backgrounds (menus, dialogs, selections) become reverse video, so that what
        // stands out in colour stands out without it.
        s.reverse = kLightness[bg] > kLightness[fg];
        s.bold = (fg & 8) != 0;
        break;
    }
    return s;
}

}  // namespace platform
