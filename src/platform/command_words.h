#pragma once
// The words of a command line, read as a POSIX shell reads its words: blanks (space, tab,
// newline) part them; single quotes keep everything up to the next single quote; double
// quotes keep everything up to the next unescaped double quote, where a backslash escapes
// only $, `, ", \ and newline; outside quotes a backslash keeps the next character as it is
// (a backslash before a newline joins the lines). Nothing is expanded and nothing else is
// special: $, *, ~, >, | and ; are characters like any other, since no shell runs the command.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The words, or nothing when a quote is not closed.
[[nodiscard]] std::optional<std::vector<std::string>> commandWords(std::string_view line);

}  // namespace platform
