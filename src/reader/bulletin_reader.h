#pragma once
// A bulletin's text file read into lines, apart from any screen: a file that cannot be
// opened comes back as a value, and the caller decides how to report it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The bulletin file cannot be opened: the failed open's error number.
struct BulletinFault {
    std::int16_t errorNumber;
};

struct BulletinRead {
    std::vector<std::string> lines;
    std::optional<BulletinFault> fault;
};

// Reads at most maxLines lines of the file in DOS text mode. A line is the text up to a line
// feed or 132 characters, the line feed counting among them and not kept; a NUL byte ends the
// line's text.
[[nodiscard]] BulletinRead readBulletin(const char* fileName, int maxLines);
