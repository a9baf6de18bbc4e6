// The terminfo entry taken for a terminal type the machine lacks.
#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

#include "platform/terminal_setup.h"

namespace {

TEST(TerminalFallback, XtermsKinTakeXterm256ColourAndTheRestVt100)
{
    const std::vector<std::pair<std::string_view, std::string_view>> cases = {
        {"xterm-kitty", "xterm-256color"},
        {"xterm-ghostty", "xterm-256color"},
        {"xterm", "xterm-256color"},
        {"alacritty", "xterm-256color"},
        {"alacritty-direct", "xterm-256color"},
        {"foot", "xterm-256color"},
        {"foot-extra", "xterm-256color"},
        {"wezterm", "xterm-256color"},
        {"footman", "vt100"},
        {"rxvt-unicode-256color", "vt100"},
        {"st-256color", "vt100"},
        {"tmux-256color", "vt100"},
        {"", "vt100"},
        {"xtermish", "xterm-256color"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(platform::fallbackTerminalType(name), expected) << name;
}

}  // namespace
