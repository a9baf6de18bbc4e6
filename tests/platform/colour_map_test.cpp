/*
 * Checks how terminalStyle() turns a PC attribute byte into the foreground, background, bold and
 * reverse for a terminal of 16 colours, 8 colours or none. A single table pairs attribute and
 * depth with the expected style, and one loop runs through it. describe() only serves the failure
 * message, where it shows both styles as text.
 */
#include "platform/colour_map.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace platform {
namespace {

std::string describe(const TerminalStyle& s)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "fg %d bg %d%s%s", s.fg, s.bg, s.bold ? " bold" : "",
                  s.reverse ? " reverse" : "");
    return buf;
}

struct Case {
    std::uint8_t attr;
    ColourDepth depth;
    TerminalStyle expected;
};

TEST(ColourMap, AttributesByTerminalDepth)
{
    using D = ColourDepth;
    namespace a = ansi;
    // The high hex digit of an attribute is the background, the low one the foreground, and 8 is
    // the bright bit. 0x1E is thus background 1, blue, under foreground 6 + 8: 16 colours give
    // a::Yellow + 8, while 8 colours give a::Yellow with bold.
    const Case cases[] = {
        // 16 colours: PC order turned into the terminal's, bright as + 8.
        {0x17, D::Sixteen, {a::White, a::Blue, false, false}},
        {0x1E, D::Sixteen, {a::Yellow + 8, a::Blue, false, false}},
        {0x70, D::Sixteen, {a::Black, a::White, false, false}},
        {0x74, D::Sixteen, {a::Red, a::White, false, false}},
        {0x2F, D::Sixteen, {a::White + 8, a::Green, false, false}},
        {0x3B, D::Sixteen, {a::Cyan + 8, a::Cyan, false, false}},
        {0xC5, D::Sixteen, {a::Magenta, a::Red + 8, false, false}},
        {0x06, D::Sixteen, {a::Yellow, a::Black, false, false}},
        // 8 colours: bright foreground by bold, bright background dropped to dark.
        {0x1E, D::Eight, {a::Yellow, a::Blue, true, false}},
        {0x17, D::Eight, {a::White, a::Blue, false, false}},
        {0xC5, D::Eight, {a::Magenta, a::Red, false, false}},
        {0x8F, D::Eight, {a::White, a::Black, true, false}},
        // Monochrome: reverse where the background is the lighter, bold for bright text.
        {0x70, D::Mono, {-1, -1, false, true}},
        {0x17, D::Mono, {-1, -1, false, false}},
        {0x1F, D::Mono, {-1, -1, true, false}},
        {0x20, D::Mono, {-1, -1, false, true}},
        {0x2F, D::Mono, {-1, -1, true, false}},
        {0x07, D::Mono, {-1, -1, false, false}},
        {0x77, D::Mono, {-1, -1, false, false}},
        {0x78, D::Mono, {-1, -1, true, true}},
    };
    for (const auto& c : cases) {
        const TerminalStyle got = terminalStyle(c.attr, c.depth);
        // int() makes the attribute print as a number; streamed as a std::uint8_t it would come
        // out as a character.
        EXPECT_EQ(got, c.expected)
            << "attribute 0x" << std::hex << int(c.attr) << " depth " << int(c.depth) << ": got "
            << describe(got) << ", expected " << describe(c.expected);
    }
}

}  // namespace
}  // namespace platform
