#pragma once
// The control strings of the terminal that setupterm has loaded, in the form the screen
// writer takes them.

#include <array>
#include <initializer_list>
#include <string>

#include "platform/colour_map.h"
#include "platform/screen_writer.h"

namespace platform {

// `glyphs` and `glyphAlt` say how each CP437 byte is shown: its bytes, and whether it needs
// the terminal's alternate character set.
// Filled in place (the tables are large): c starts as a default TerminalCodes.
void terminfoCodes(TerminalCodes& c, ColourDepth colours,
                   const std::array<std::string, 256>& glyphs,
                   const std::array<bool, 256>& glyphAlt);

// A capability's bytes as the terminal must get them, terminfo's padding marks ("$<5>") taken
// out; empty for a capability the terminal lacks.
std::string capability(const char* s);
// ESC [ with the numbers given, separated by ';', then the final character: the ANSI form,
// built in place as one string.
std::string csi(std::initializer_list<int> numbers, char final);
// Whether a string capability is there: terminfo gives null or -1 for one it does not have.
inline bool hasCapability(const char* s)
{
    return s != nullptr && s != reinterpret_cast<const char*>(-1);
}

}  // namespace platform
