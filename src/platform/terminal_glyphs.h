#pragma once
// How each CP437 byte is shown on the terminal in use: its bytes, and whether they need the
// terminal's alternate character set.

#include <array>
#include <string>
#include <string_view>

namespace platform {

struct CodePageGlyphs {
    std::array<std::string, 256> bytes;
    std::array<bool, 256> alt{};
};

// unicode: the locale is UTF-8 (glyphs as the locale's characters where it shows them one
// cell wide). Otherwise line-drawing glyphs come from the alternate character set as the
// terminal's acsc string maps it (empty: none), everything else as an ASCII stand-in.
void codePageGlyphs(CodePageGlyphs& g, bool unicode, std::string_view acsc);

}  // namespace platform
