#pragma once
// The header message file read into the two banner lines, apart from any screen.

#include <optional>
#include <string>
#include <vector>

struct HeaderLine {
    int row;           // screen row 1 or 2
    std::string text;  // cut at a NUL byte
    int width;         // characters taken from the file, its line feed counted
};

// The lines to show from the file's first two lines: a line of one character taken (an
// empty line, or a lone last character) is left out. Nothing when the file cannot be opened.
[[nodiscard]] std::optional<std::vector<HeaderLine>> readHeaderLines(const char* fileName);
