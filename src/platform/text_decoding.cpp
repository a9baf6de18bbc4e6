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

struct Range {
    char32_t first, last;
};

bool inRanges(char32_t c, const Range* begin, const Range* end)
{
    const Range* r =
        std::upper_bound(begin, end, c, [](char32_t v, const Range& x) { return v < x.first; });
    return r != begin && c <= (r - 1)->last;
}

// clang-format off
// East Asian Wide and Fullwidth characters (Unicode's East Asian Width W and F), in order.
constexpr Range kWide[] = {
    {0x1100, 0x115F}, {0x231A, 0x231B}, {0x2329, 0x232A}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0},
    {0x23F3, 0x23F3}, {0x25FD, 0x25FE}, {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F},
    {0x2693, 0x2693}, {0x26A1, 0x26A1}, {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5},
    {0x26CE, 0x26CE}, {0x26D4, 0x26D4}, {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5},
    {0x26FA, 0x26FA}, {0x26FD, 0x26FD}, {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728},
    {0x274C, 0x274C}, {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797},
    {0x27B0, 0x27B0}, {0x27BF, 0x27BF}, {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55},
    {0x2E80, 0x303E}, {0x3041, 0x3247}, {0x3250, 0x4DBF}, {0x4E00, 0xA4CF}, {0xA960, 0xA97F},
    {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE10, 0xFE19}, {0xFE30, 0xFE6F}, {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6}, {0x16FE0, 0x16FE4}, {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF},
    {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A},
    {0x1F200, 0x1F202}, {0x1F210, 0x1F23B}, {0x1F240, 0x1F248}, {0x1F250, 0x1F251},
    {0x1F260, 0x1F265}, {0x1F300, 0x1F320}, {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C},
    {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0},
    {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC},
    {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A},
    {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5},
    {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2}, {0x1F6D5, 0x1F6D7}, {0x1F6EB, 0x1F6EC},
    {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945},
    {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Combining marks (Mn, Me) and the Hangul vowel and final jamo, which a terminal draws over
// the character before them, in order.
constexpr Range kCombining[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0711, 0x0711},
    {0x0730, 0x074A}, {0x07A6, 0x07B0}, {0x07EB, 0x07F3}, {0x0816, 0x0819}, {0x081B, 0x0823},
    {0x0825, 0x0827}, {0x0829, 0x082D}, {0x0859, 0x085B}, {0x08D3, 0x08E1}, {0x08E3, 0x0902},
    {0x093A, 0x093A}, {0x093C, 0x093C}, {0x0941, 0x0948}, {0x094D, 0x094D}, {0x0951, 0x0957},
    {0x0962, 0x0963}, {0x0981, 0x0981}, {0x09BC, 0x09BC}, {0x09C1, 0x09C4}, {0x09CD, 0x09CD},
    {0x09E2, 0x09E3}, {0x0A01, 0x0A02}, {0x0A3C, 0x0A3C}, {0x0A41, 0x0A51}, {0x0A70, 0x0A71},
    {0x0A75, 0x0A75}, {0x0A81, 0x0A82}, {0x0ABC, 0x0ABC}, {0x0AC1, 0x0AC8}, {0x0ACD, 0x0ACD},
    {0x0AE2, 0x0AE3}, {0x0B01, 0x0B01}, {0x0B3C, 0x0B3C}, {0x0B3F, 0x0B3F}, {0x0B41, 0x0B44},
    {0x0B4D, 0x0B4D}, {0x0B56, 0x0B56}, {0x0B62, 0x0B63}, {0x0B82, 0x0B82}, {0x0BC0, 0x0BC0},
    {0x0BCD, 0x0BCD}, {0x0C00, 0x0C00}, {0x0C3E, 0x0C40}, {0x0C46, 0x0C56}, {0x0C62, 0x0C63},
    {0x0C81, 0x0C81}, {0x0CBC, 0x0CBC}, {0x0CCC, 0x0CCD}, {0x0CE2, 0x0CE3}, {0x0D00, 0x0D01},
    {0x0D41, 0x0D44}, {0x0D4D, 0x0D4D}, {0x0D62, 0x0D63}, {0x0DCA, 0x0DCA}, {0x0DD2, 0x0DD6},
    {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x0EB1, 0x0EB1}, {0x0EB4, 0x0EBC},
    {0x0EC8, 0x0ECD}, {0x0F18, 0x0F19}, {0x0F35, 0x0F35}, {0x0F37, 0x0F37}, {0x0F39, 0x0F39},
    {0x0F71, 0x0F7E}, {0x0F80, 0x0F84}, {0x0F86, 0x0F87}, {0x0F8D, 0x0FBC}, {0x0FC6, 0x0FC6},
    {0x102D, 0x1030}, {0x1032, 0x1037}, {0x1039, 0x103A}, {0x103D, 0x103E}, {0x1058, 0x1059},
    {0x105E, 0x1060}, {0x1071, 0x1074}, {0x1082, 0x1082}, {0x1085, 0x1086}, {0x108D, 0x108D},
    {0x109D, 0x109D}, {0x1160, 0x11FF}, {0x135D, 0x135F}, {0x1712, 0x1714}, {0x1732, 0x1734},
    {0x1752, 0x1753}, {0x1772, 0x1773}, {0x17B4, 0x17B5}, {0x17B7, 0x17BD}, {0x17C6, 0x17C6},
    {0x17C9, 0x17D3}, {0x17DD, 0x17DD}, {0x180B, 0x180D}, {0x18A9, 0x18A9}, {0x1920, 0x1922},
    {0x1927, 0x1928}, {0x1932, 0x1932}, {0x1939, 0x193B}, {0x1A17, 0x1A18}, {0x1A1B, 0x1A1B},
    {0x1A56, 0x1A56}, {0x1A58, 0x1A60}, {0x1A62, 0x1A62}, {0x1A65, 0x1A6C}, {0x1A73, 0x1A7F},
    {0x1AB0, 0x1AFF}, {0x1B00, 0x1B03}, {0x1B34, 0x1B34}, {0x1B36, 0x1B3A}, {0x1B3C, 0x1B3C},
    {0x1B42, 0x1B42}, {0x1B6B, 0x1B73}, {0x1B80, 0x1B81}, {0x1BA2, 0x1BA5}, {0x1BA8, 0x1BA9},
    {0x1BAB, 0x1BAD}, {0x1BE6, 0x1BE6}, {0x1BE8, 0x1BE9}, {0x1BED, 0x1BED}, {0x1BEF, 0x1BF1},
    {0x1C2C, 0x1C33}, {0x1C36, 0x1C37}, {0x1CD0, 0x1CD2}, {0x1CD4, 0x1CE0}, {0x1CE2, 0x1CE8},
    {0x1CED, 0x1CED}, {0x1CF4, 0x1CF4}, {0x1CF8, 0x1CF9}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20F0},
    {0x2CEF, 0x2CF1}, {0x2D7F, 0x2D7F}, {0x2DE0, 0x2DFF}, {0x302A, 0x302D}, {0x3099, 0x309A},
    {0xA66F, 0xA672}, {0xA674, 0xA67D}, {0xA69E, 0xA69F}, {0xA6F0, 0xA6F1}, {0xA802, 0xA802},
    {0xA806, 0xA806}, {0xA80B, 0xA80B}, {0xA825, 0xA826}, {0xA8C4, 0xA8C5}, {0xA8E0, 0xA8F1},
    {0xA926, 0xA92D}, {0xA947, 0xA951}, {0xA980, 0xA982}, {0xA9B3, 0xA9B3}, {0xA9B6, 0xA9B9},
    {0xA9BC, 0xA9BC}, {0xAA29, 0xAA2E}, {0xAA31, 0xAA32}, {0xAA35, 0xAA36}, {0xAA43, 0xAA43},
    {0xAA4C, 0xAA4C}, {0xAAB0, 0xAAB0}, {0xAAB2, 0xAAB4}, {0xAAB7, 0xAAB8}, {0xAABE, 0xAABF},
    {0xAAC1, 0xAAC1}, {0xAAEC, 0xAAED}, {0xAAF6, 0xAAF6}, {0xABE5, 0xABE5}, {0xABE8, 0xABE8},
    {0xABED, 0xABED}, {0xFB1E, 0xFB1E}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0x101FD, 0x101FD},
    {0x1D167, 0x1D169}, {0x1D17B, 0x1D182}, {0x1D185, 0x1D18B}, {0x1D1AA, 0x1D1AD},
    {0x1E8D0, 0x1E8D6}, {0xE0100, 0xE01EF},
};

// Format characters that change how text around them is read (joiners, direction marks and
// overrides, the byte order mark, line and paragraph separators, tags). None is shown, so
// that none can reorder or hide what the terminal shows.
constexpr Range kHidden[] = {
    {0x061C, 0x061C}, {0x180E, 0x180E}, {0x200B, 0x200F}, {0x2028, 0x202E}, {0x2060, 0x2064},
    {0x2066, 0x206F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0xE0000, 0xE007F},
};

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
    if (inRanges(c, std::begin(kHidden), std::end(kHidden))) {
        t.hidden = true;
        t.width = 0;
        return t;
    }
    t.width = static_cast<std::uint8_t>(charWidth(c));
    t.glyph = glyphOf(c, t.width == 2);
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

int charWidth(char32_t c)
{
    if (c < 0x300)
        return 1;
    if (inRanges(c, std::begin(kCombining), std::end(kCombining)))
        return 0;
    return inRanges(c, std::begin(kWide), std::end(kWide)) ? 2 : 1;
}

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
        if (b == 0xF0)
            low = 0x90;
        if (b == 0xF4)
            high = 0x8F;  // nothing beyond U+10FFFF
    } else {
        return 0;  // a continuation byte, C0, C1 (overlong) or F5..FF
    }
    if (text.size() < static_cast<std::size_t>(n) || p[1] < low || p[1] > high)
        return 0;
    for (int i = 2; i < n; ++i)
        if (!isContinuation(p[i]))
            return 0;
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
            TextChar t = fromChar(U'\uFFFD', 1);
            t.ch = b;
            return t;
        }
        return fromChar(c, n);
    }
    case Charset::Latin1:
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
        const std::size_t take = std::min<std::size_t>(n, static_cast<std::size_t>(4 - pending_));
        std::memcpy(both + pending_, data, take);
        const int total = pending_ + static_cast<int>(take);
        char32_t c = 0;
        const int len =
            utf8Sequence(std::string_view(reinterpret_cast<const char*>(both), total), c);
        if (len > 0) {
            multiByte_ = true;
            i = static_cast<std::size_t>(len - pending_);
            pending_ = 0;
        } else if (total >= needs(both[0])) {
            valid_ = false;
            return;
        } else {
            std::memcpy(carry_, both, static_cast<std::size_t>(total));
            pending_ = total;
            return;
        }
    }
    while (i < n) {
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
    while (std::size_t n = file.read(buf, sizeof buf))
        sniffer.feed(buf, n);
    return sniffer.isUtf8() ? Charset::Utf8 : Charset::Cp437;
}

Charset charsetForFile(Charset chosen, const char* path)
{
    return chosen == Charset::Auto ? sniffFile(path) : chosen;
}

}  // namespace platform
