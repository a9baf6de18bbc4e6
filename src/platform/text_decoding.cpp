#include "platform/text_decoding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "platform/dos_text_file.h"

namespace platform {

namespace {

struct CellsRange {
    char32_t first, last;
    CharCells cells;
};

constexpr CellsRange kCells[] = {
#include "platform/char_widths.inc"
};

// clang-format off
// Windows-1252 in 0x80..0x9F; 0 where it has no character (those bytes stay control bytes).
constexpr std::array<char32_t, 32> kWindows1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};
// clang-format on

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// A control character (C0, DEL, C1) shows as the CP437 glyph of its value.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

TextChar fromChar(char32_t c, int bytes)
{
    TextChar t;
    t.ch = c;
    t.bytes = static_cast<std::uint8_t>(bytes);
    if (isControl(c)) {
        t.glyph = c;  // the CP437 byte of the same value
        return t;
    }
    const CharCells cells = charCells(c);
    if (cells == CharCells::Hidden) {
        t.hidden = true;
        t.width = 0;
        return t;
    }
    t.width = static_cast<std::uint8_t>(charWidth(c));
    t.glyph = glyphOf(shownChar(c), t.width == 2);
    return t;
}

}  // namespace

std::optional<Charset> charsetFromName(std::string_view name)
{
    std::string n;
    for (char c : name)
        n.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (n == "cp437")
        return Charset::Cp437;
    if (n == "utf-8" || n == "utf8")
        return Charset::Utf8;
    // Windows-1252 is what ISO 8859-1 files really hold in 0x80..0x9F, and Latin1 reads it.
    if (n == "latin1" || n == "latin-1" || n == "iso-8859-1" || n == "iso8859-1" || n == "cp1252" ||
        n == "windows-1252")
        return Charset::Latin1;
    if (n == "auto")
        return Charset::Auto;
    return std::nullopt;
}

CharCells charCells(char32_t c)
{
    if (c < 0xA0)
        return CharCells::Narrow;
    const CellsRange* r =
        std::upper_bound(std::begin(kCells), std::end(kCells), c,
                         [](char32_t v, const CellsRange& x) { return v < x.first; });
    return r != std::begin(kCells) && c <= (r - 1)->last ? (r - 1)->cells : CharCells::Narrow;
}

int charWidth(char32_t c)
{
    switch (charCells(c)) {
    case CharCells::Wide: return 2;
    case CharCells::Mark:
    case CharCells::Hidden: return 0;
    case CharCells::Narrow:
    case CharCells::Unsure: break;
    }
    return 1;
}

char32_t shownChar(char32_t c) { return charCells(c) == CharCells::Unsure ? U'\uFFFD' : c; }

// The first byte fixes the length and narrows the range of the second byte, which is enough to
// reject overlong forms, surrogates and values past U+10FFFF without checking the finished value.
// On a result of 0 ch is left untouched; 0 also covers empty text and a sequence cut short, so a
// caller that must tell those apart has to look at the length itself.
int utf8Sequence(std::string_view text, char32_t& ch)
{
    if (text.empty())
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char b = p[0];
    if (b < 0x80) {
        ch = b;
        return 1;
    }
    int n = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0)
            low = 0xA0;  // shorter forms are overlong
        if (b == 0xED)
            high = 0x9F;  // U+D800..U+DFFF are surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        // F0 80..8F would encode values below U+10000, which have shorter forms.
        if (b == 0xF0)
            low = 0x90;
        if (b == 0xF4)
            high = 0x8F;  // nothing beyond U+10FFFF
    } else {
        return 0;  // a continuation byte, C0, C1 (overlong) or F5..FF
    }
    // The size is tested first, so p[1] and the bytes after it are read only when they exist.
    if (text.size() < static_cast<std::size_t>(n) || p[1] < low || p[1] > high)
        return 0;
    for (int i = 2; i < n; ++i)
        if (!isContinuation(p[i]))
            return 0;
    // The mask keeps the payload bits of the first byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. Each later byte adds six bits. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    char32_t c = b & (0xFF >> (n + 1));
    for (int i = 1; i < n; ++i)
        c = (c << 6) | (p[i] & 0x3F);
    ch = c;
    return n;
}

TextChar decodeChar(std::string_view text, Charset charset)
{
    const auto b = static_cast<unsigned char>(text.empty() ? ' ' : text[0]);
    switch (charset) {
    case Charset::Utf8: {
        char32_t c = 0;
        const int n = utf8Sequence(text, c);
        if (n == 0) {
            // Only one byte is consumed, so decoding picks up again at the very next byte: a lone
            // E2 82 at the end of a text becomes two replacement characters. The glyph is that of
            // U+FFFD, while ch is set back to the raw byte.
            TextChar t = fromChar(U'\uFFFD', 1);
            t.ch = b;
            return t;
        }
        return fromChar(c, n);
    }
    case Charset::Latin1:
        // 0x80 becomes U+20AC here, but 0x81 has a 0 in the table and falls through to fromChar as
        // a control, which shows the CP437 glyph 0x81.
        if (b >= 0x80 && b < 0xA0 && kWindows1252[b - 0x80] != 0)
            return fromChar(kWindows1252[b - 0x80], 1);
        return fromChar(b, 1);
    case Charset::Cp437:
    case Charset::Auto: break;
    }
    TextChar t;
    t.ch = b;
    t.glyph = b;
    return t;
}

// Pieces may be cut anywhere, even inside a sequence. Between calls carry_ holds the pending_
// bytes (at most three) of a sequence still too short to judge. Once valid_ is false it stays so
// and later pieces are ignored. Bytes still pending after the last piece make isUtf8 false, so a
// file that ends in mid-sequence does not count as UTF-8.
void Utf8Sniffer::feed(const unsigned char* data, std::size_t n)
{
    // The bytes a sequence needs, judged by its first byte; 0 for one that starts none.
    auto needs = [](unsigned char b) { return b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0; };
    if (!valid_)
        return;
    std::size_t i = 0;
    if (pending_ > 0) {
        // A sequence begun at the end of the last piece is finished from this one.
        unsigned char both[4];
        std::memcpy(both, carry_, static_cast<std::size_t>(pending_));
        // Four bytes are enough for the longest sequence, so no more than that is gathered; extra
        // bytes belong to what follows.
        const std::size_t take = std::min<std::size_t>(n, static_cast<std::size_t>(4 - pending_));
        std::memcpy(both + pending_, data, take);
        const int total = pending_ + static_cast<int>(take);
        char32_t c = 0;
        const int len =
            utf8Sequence(std::string_view(reinterpret_cast<const char*>(both), total), c);
        if (len > 0) {
            multiByte_ = true;
            // Skips only the bytes of this piece that the sequence used. With E2 82 carried and AC
            // 41 arriving, len is 3 and i becomes 1, so the loop goes on at 41. The carried bytes
            // alone were too few, so len is larger than pending_.
            i = static_cast<std::size_t>(len - pending_);
            pending_ = 0;
        } else if (total >= needs(both[0])) {
            // Enough bytes were there for the length the first byte asks for, so more data could
            // not mend the sequence.
            valid_ = false;
            return;
        } else {
            // Still too short, which means the whole piece was taken into both and nothing of it
            // remains to scan.
            std::memcpy(carry_, both, static_cast<std::size_t>(total));
            pending_ = total;
            return;
        }
    }
    while (i < n) {
        // ASCII does not set multiByte_, so a plain ASCII file is valid yet ends up as CP437.
        if (data[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t c = 0;
        const std::string_view rest(reinterpret_cast<const char*>(data + i), n - i);
        if (const int len = utf8Sequence(rest, c); len > 0) {
            multiByte_ = true;
            i += static_cast<std::size_t>(len);
            continue;
        }
        const std::size_t left = n - i;
        const int need = needs(data[i]);
        // With the full length at hand the sequence is simply invalid. Otherwise fewer than four
        // bytes are left, which fits carry_.
        if (need == 0 || left >= static_cast<std::size_t>(need)) {
            valid_ = false;
            return;
        }
        // Too short here: the next piece may finish it.
        std::memcpy(carry_, data + i, left);
        pending_ = static_cast<int>(left);
        return;
    }
}

Charset sniffFile(const char* path)
{
    // Only a regular file can be read twice: reading a FIFO or a device to decide would
    // take the data that the reading proper is to show.
    struct stat st {};
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return Charset::Cp437;
    DosTextFile file;
    if (file.open(path) != 0)
        return Charset::Cp437;
    Utf8Sniffer sniffer;
    unsigned char buf[4096];
    // A sequence split between two reads is joined by the sniffer, so the buffer size does not
    // affect the verdict.
    while (std::size_t n = file.read(buf, sizeof buf))
        sniffer.feed(buf, n);
    return sniffer.isUtf8() ? Charset::Utf8 : Charset::Cp437;
}

// The result is never Auto, as sniffFile answers only Utf8 or Cp437; decodeChar itself would treat
// Auto as CP437.
Charset charsetForFile(Charset chosen, const char* path)
{
    return chosen == Charset::Auto ? sniffFile(path) : chosen;
}

}  // namespace platform
