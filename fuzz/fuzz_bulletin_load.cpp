// The bulletin reader (readBulletin) over arbitrary file bytes, checked against the lines the
// display window must take: at most 1000 of at most 132 characters, each the next piece of the
// text up to a line feed or 132 characters, cut at a NUL byte. Latin-1 gives the same lines
// as code page 437; UTF-8 lines hold at most 132 characters in bounded bytes and draw at any
// offset without reaching past the window; Auto gives the lines of the set it decides on.

#include <cstring>
#include <string>
#include <vector>

#include "framework/draw_buffer.h"
#include "fuzz_support.h"
#include "reader/bulletin_reader.h"

namespace {

MemFile bulletin;

// The entries the store must hold for this file.
BulletinLines expectedLines(const std::uint8_t* data, std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; i < size && data[i] != 26; ++i)
        if (data[i] != 13)
            text.push_back(static_cast<char>(data[i]));
    BulletinLines lines;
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
        lines.push_back(std::string_view(line).substr(0, line.find('\0')));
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
    const BulletinLines want = expectedLines(data, size);
    FUZZ_CHECK(read.lines.size() <= static_cast<std::size_t>(maxBulletinLines));
    FUZZ_CHECK(read.lines == want);
    for (std::string_view line : read.lines)
        FUZZ_CHECK(line.size() <= static_cast<std::size_t>(bulletinLineLength));

    const BulletinRead latin1 =
        readBulletin(bulletin.path(), maxBulletinLines, platform::Charset::Latin1);
    FUZZ_CHECK(latin1.lines == want);

    const BulletinRead utf8 =
        readBulletin(bulletin.path(), maxBulletinLines, platform::Charset::Utf8);
    FUZZ_CHECK(!utf8.fault);
    FUZZ_CHECK(utf8.lines.size() <= static_cast<std::size_t>(maxBulletinLines));
    for (std::string_view line : utf8.lines) {
        int counted = 0;
        for (std::string_view rest = line; !rest.empty();) {
            const platform::TextChar t = platform::decodeChar(rest, platform::Charset::Utf8);
            counted += !(t.hidden || t.width == 0);
            rest.remove_prefix(t.bytes);
        }
        // At most 132 characters, the marks after each one bounded.
        FUZZ_CHECK(counted <= bulletinLineLength);
        FUZZ_CHECK(line.size() <=
                   static_cast<std::size_t>(bulletinLineLength) * 4 * (1 + maxJoined));
        // Drawn at any offset into a narrow row, nothing is written past it.
        for (const int tabs : {0, 8}) {
            TDrawBuffer b;
            b.moveChar(0, '.', 0x07, 20);
            const TextStyle style{platform::Charset::Utf8, tabs};
            const int columns = textColumns(line, style);
            for (const int skip : {0, 1, 7}) {
                const int drawn = b.moveText(2, line, style, 0x1E, skip, 10);
                FUZZ_CHECK(drawn >= 0 && drawn <= 10 &&
                           drawn == std::max(0, std::min(columns - skip, 10)));
                FUZZ_CHECK(b.data[0].ch == '.' && b.data[1].ch == '.' && b.data[12].ch == '.');
            }
        }
    }
    const BulletinRead chosen =
        readBulletin(bulletin.path(), maxBulletinLines, platform::Charset::Auto);
    FUZZ_CHECK(chosen.lines == (chosen.charset == platform::Charset::Utf8 ? utf8.lines : want));
    return 0;
}
