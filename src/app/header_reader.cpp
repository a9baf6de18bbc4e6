#include "app/header_reader.h"

#include "platform/dos_text_file.h"

namespace {
constexpr int headerLimit = 51;  // the bounded read takes at most 50 characters, LF included
}

std::optional<std::vector<HeaderLine>> readHeaderLines(const char* fileName)
{
    platform::DosTextFile file;
    if (file.open(fileName) != 0)
        return std::nullopt;
    std::vector<HeaderLine> lines;
    for (int row = 1; row <= 2; ++row) {
        char line[headerLimit];
        platform::DosTextFile::LineRead r = file.readLine(line, sizeof line, headerLimit, '\n');
        // An empty read (nothing taken) is kept: it is shown, and has no width.
        if (r.taken != 1)
            lines.push_back({row, line, r.taken});
    }
    return lines;
}
