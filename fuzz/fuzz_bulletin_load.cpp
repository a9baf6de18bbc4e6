// The bulletin reader (readBulletin) over arbitrary file bytes, checked against the lines the
// text store must take: at most 1000 of at most 132 characters, each the next piece of the
// text up to a line feed or 132 characters, cut at a NUL byte.

#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "reader/bulletin_reader.h"
#include "reader/text_store.h"

namespace {

MemFile bulletin;

// The entries the store must hold for this file.
std::vector<std::string> expectedLines(const std::uint8_t* data, std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; i < size && data[i] != 26; ++i)
        if (data[i] != 13)
            text.push_back(static_cast<char>(data[i]));
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size() && lines.size() < maxBulletinLines) {
        // 132 characters at most, the line feed among them.
        std::size_t n = 0;
        while (n < bulletinLineLength && pos + n < text.size() && text[pos + n] != '\n')
            ++n;
        std::string line = text.substr(pos, n);
        pos += n;
        if (n < bulletinLineLength && pos < text.size())
            ++pos;  // the line feed
        lines.push_back(line.substr(0, line.find('\0')));
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bulletin.set(data, size);
    const BulletinRead read = readBulletin(bulletin.path(), maxBulletinLines);
    // The file is there to open: the reader has no reason to give up on it.
    FUZZ_CHECK(!read.fault);
    const std::vector<std::string> want = expectedLines(data, size);
    FUZZ_CHECK(read.lines.size() <= static_cast<std::size_t>(maxBulletinLines));
    FUZZ_CHECK(read.lines == want);
    for (const std::string& line : read.lines)
        FUZZ_CHECK(line.size() <= static_cast<std::size_t>(bulletinLineLength));
    return 0;
}
