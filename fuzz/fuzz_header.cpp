// The banner lines (readHeaderLines) over arbitrary QXMSG.DAT bytes: at most two lines, on
// rows 1 and 2 in that order, each at most 50 characters wide, its text within its width and
// free of line feeds.

#include <cstring>

#include "app/header_reader.h"
#include "fuzz_support.h"

namespace {
MemFile file;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    file.set(data, size);
    const auto lines = readHeaderLines(file.path());
    // The file is there to open.
    FUZZ_CHECK(lines.has_value());
    FUZZ_CHECK(lines->size() <= 2);
    int lastRow = 0;
    for (const HeaderLine& l : *lines) {
        FUZZ_CHECK(l.row > lastRow && l.row <= 2);
        lastRow = l.row;
        // At most 50 characters taken, the line feed among them.
        FUZZ_CHECK(l.width >= 0 && l.width <= 50 && l.width != 1);
        FUZZ_CHECK(l.text.size() <= static_cast<std::size_t>(l.width));
        FUZZ_CHECK(l.text.find('\n') == std::string::npos);
        FUZZ_CHECK(l.text.find('\0') == std::string::npos);
    }
    return 0;
}
