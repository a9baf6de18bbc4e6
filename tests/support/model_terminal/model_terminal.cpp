#include "support/model_terminal/model_terminal.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/text_decoding.h"

namespace test {

using platform::Cell;
using platform::Glyph;
using platform::ScreenBuffer;

namespace {

// A cell whose contents are not known (the other half of a wide character cut in two, a
// letter of the alternate set that the codes do not use): no buffer holds this glyph.
constexpr Glyph kUnknown = platform::kGlyphMask;

std::vector<int> numbers(std::string_view params)
{
    std::vector<int> out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t semi = params.find(';', at);
        const std::string_view one = params.substr(at, semi - at);
        int n = 0;
        std::from_chars(one.data(), one.data() + one.size(), n);
        out.push_back(n);
        if (semi == std::string_view::npos)
            return out;
        at = semi + 1;
    }
}

std::string describeCell(Glyph g, const Rendition& r)
{
    std::string s = "'";
    if (g == kUnknown)
        s += "(unknown)";
    else if (g == platform::kWideRight)
        s += "(right half)";
    else
        platform::appendGlyphUtf8(s, g);
    s += "' fg " + std::to_string(r.fg) + " bg " + std::to_string(r.bg) + " flags " +
         std::to_string(r.flags);
    return s;
}

std::string csi(int n, char final) { return "\x1b[" + std::to_string(n) + final; }

}  // namespace

platform::TerminalCodes fakeCodes()
{
    platform::TerminalCodes c;
    c.moveTo = [](int r, int col) {
        return "\x1b[" + std::to_string(r + 1) + ";" + std::to_string(col + 1) + "H";
    };
    c.moveToColumn = [](int col) { return csi(col + 1, 'G'); };
    c.scrollRegion = [](int t, int b) {
        return "\x1b[" + std::to_string(t + 1) + ";" + std::to_string(b + 1) + "r";
    };
    c.eraseChars = [](int n) { return csi(n, 'X'); };
    c.scrollForward = "\n";
    c.scrollReverse = "\x1bM";
    c.resetStyle = "\x1b[0m";
    c.clearScreen = "\x1b[2J";
    c.attrReset = "\x1b[0m";
    c.flagCodes[0] = "\x1b[k";
    for (int n = 0; n < 16; ++n) {
        c.fgCodes[n] = csi(n, 'f');
        c.bgCodes[n] = csi(n, 'b');
    }
    for (int a = 0; a < 256; ++a) {
        auto& s = c.styles[a];
        s.fgColour = static_cast<std::int8_t>(a & 0x0F);
        s.bgColour = static_cast<std::int8_t>((a >> 4) & 0x07);
        s.flags = static_cast<std::uint8_t>(a >> 7);
        c.glyphs[a] = std::string(1, a >= 0x20 && a < 0x7F ? static_cast<char>(a) : '?');
    }
    c.glyphs[0xC4] = "q";
    c.glyphAlt[0xC4] = true;
    c.altOn = "\x0e";
    c.altOff = "\x0f";
    c.backColorErase = true;
    return c;
}

platform::TerminalCodes ansiCodes()
{
    platform::TerminalCodes c = fakeCodes();
    c.attrReset = "\x1b[0m";
    c.flagCodes[0] = "\x1b[7m";
    for (int n = 0; n < 8; ++n) {
        c.fgCodes[n] = csi(30 + n, 'm');
        c.fgCodes[n + 8] = csi(90 + n, 'm');
        c.bgCodes[n] = csi(40 + n, 'm');
    }
    auto counted = [](char final) {
        return [final](int n) { return n == 1 ? std::string("\x1b[") + final : csi(n, final); };
    };
    c.cursorUp = counted('A');
    c.cursorDown = counted('B');
    c.cursorRight = counted('C');
    c.cursorLeft = "\b";
    c.carriageReturn = "\r";
    c.scrollUp = counted('S');
    c.scrollDown = counted('T');
    c.cursorDownOne = "\n";
    return c;
}

Rendition ModelTerminal::fakeRendition(std::uint8_t attr)
{
    return {attr & 0x0F, (attr >> 4) & 0x07, static_cast<unsigned>(attr >> 7)};
}

ModelTerminal::ModelTerminal(int width, int height)
    : width_(width), height_(height),
      cells_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
{
    bottom = height - 1;
    right = width - 1;
}

void ModelTerminal::resize(int width, int height)
{
    width_ = width;
    height_ = height;
    cells_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                  Shown{kUnknown, {}});
    top = left = 0;
    bottom = height - 1;
    right = width - 1;
    x = std::min(x, width - 1);
    y = std::min(y, height - 1);
    wrapPending = false;
    lastX_ = -1;
}

void ModelTerminal::fail(std::string what)
{
    if (fault_.empty())
        fault_ = std::move(what) + " (cursor at column " + std::to_string(x) + ", row " +
                 std::to_string(y) + ")";
}

void ModelTerminal::movedAbsolutely()
{
    wrapPending = false;
    lastX_ = -1;
}

// Terminals differ in where such a move goes (xterm keeps waiting after a line feed, others
// do not): the writer must place the cursor anew.
bool ModelTerminal::relativeFromWait(const char* what)
{
    if (!wrapPending)
        return false;
    fail(std::string(what) + " relative to a cursor that waits to wrap");
    return true;
}

void ModelTerminal::apply(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size() && fault_.empty(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0x1b) {
            if (i + 1 >= bytes.size()) {
                fail("an escape at the end of the bytes");
                return;
            }
            if (bytes[i + 1] == 'M') {
                ++i;
                if (!relativeFromWait("a reverse index"))
                    reverseIndex();
                continue;
            }
            if (bytes[i + 1] != '[') {
                fail("an escape sequence it does not know");
                return;
            }
            std::size_t end = i + 2;
            while (end < bytes.size() &&
                   (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';'))
                ++end;
            if (end >= bytes.size()) {
                fail("an unfinished sequence");
                return;
            }
            csi(bytes.substr(i + 2, end - i - 2), bytes[end]);
            i = end;
        } else if (b == '\n') {
            if (!relativeFromWait("a line feed"))
                lineFeed();
            lastX_ = -1;
        } else if (b == '\r') {
            x = x >= left ? left : 0;
            movedAbsolutely();
        } else if (b == '\b') {
            if (!relativeFromWait("a backspace"))
                x = x == left ? x : std::max(0, x - 1);
            lastX_ = -1;
        } else if (b == 0x0e || b == 0x0f) {
            alt = b == 0x0e;
        } else if (b < 0x20 || b == 0x7f) {
            fail("a control byte " + std::to_string(b) + " that the codes do not have");
        } else if (unicode && b >= 0x80) {
            char32_t c = 0;
            const int n = platform::utf8Sequence(bytes.substr(i), c);
            if (n <= 0) {
                fail("invalid UTF-8");
                return;
            }
            i += static_cast<std::size_t>(n - 1);
            const int cells = platform::charWidth(c);
            if (cells == 0)
                combine(c);
            else
                put(platform::glyphOf(c, cells == 2), cells);
        } else if (alt && b >= 0x5f && b <= 0x7e) {
            const auto found = altGlyphs.find(static_cast<char>(b));
            put(found == altGlyphs.end() ? kUnknown : found->second, 1);
        } else {
            put(b, 1);
        }
    }
}

void ModelTerminal::csi(std::string_view params, char final)
{
    const std::vector<int> n = numbers(params);
    const int first = n[0];
    const int count = std::max(first, 1);
    const int second = n.size() > 1 ? n[1] : 0;
    switch (final) {
    case 'H':
        y = std::clamp(count - 1, 0, height_ - 1);
        x = std::clamp(std::max(second, 1) - 1, 0, width_ - 1);
        movedAbsolutely();
        break;
    case 'G':
        x = std::clamp(count - 1, 0, width_ - 1);
        movedAbsolutely();
        break;
    // Rows up and down stop at a margin of the region they start in, columns right at the
    // right margin from inside the margins.
    case 'A':
        if (!relativeFromWait("rows up"))
            y = std::max(y >= top ? top : 0, y - count);
        lastX_ = -1;
        break;
    case 'B':
        if (!relativeFromWait("rows down"))
            y = std::min(y <= bottom ? bottom : height_ - 1, y + count);
        lastX_ = -1;
        break;
    case 'C':
        if (relativeFromWait("columns right"))
            break;
        if (x < left) {
            fail("columns right from left of the left margin");
            break;
        }
        x = std::min(x <= right ? right : width_ - 1, x + count);
        lastX_ = -1;
        break;
    case 'S':
        for (int i = 0; i < count; ++i)
            scroll(1);
        break;
    case 'T':
        for (int i = 0; i < count; ++i)
            scroll(-1);
        break;
    case 'X':  // blanks; the cursor stays
        if (!relativeFromWait("an erase"))
            erase(y, x, std::min(width_ - 1, x + count - 1));
        lastX_ = -1;
        break;
    case 'J':
        if (first != 2) {
            fail("an erase in display other than the whole screen");
            break;
        }
        for (int row = 0; row < height_; ++row)
            erase(row, 0, width_ - 1);
        break;
    case 'r': {  // the region; a region of one row is refused, as VT terminals do
        const int t = count - 1, b = second > 0 ? second - 1 : height_ - 1;
        if (t < b && b < height_) {
            top = t;
            bottom = b;
            x = y = 0;
            movedAbsolutely();
        }
        break;
    }
    case 's': {  // left and right margins; without parameters the whole width
        const int l = params.empty() ? 0 : count - 1;
        const int r = params.empty() || second == 0 ? width_ - 1 : second - 1;
        if (l < r && r < width_) {
            left = l;
            right = r;
            x = y = 0;
            movedAbsolutely();
        }
        break;
    }
    case 'm': sgr(params); break;
    case 'b':
        if (repeats) {
            if (lastGlyph_ == 0)
                fail("a repeat with no character written before it");
            for (int i = 0; i < count && lastGlyph_ != 0; ++i)
                put(lastGlyph_, 1);
            break;
        }
        [[fallthrough]];
    case 'f':
    case 'k': fakeColours(final, first); break;
    default: fail(std::string("a sequence ending in '") + final + "' that it does not know");
    }
}

// SGR as the codes under test use it: 0 (or nothing) resets, 1 and 7 set flags, 30-37, 90-97,
// 40-47 and 100-107 set colours, 39 and 49 the default ones.
void ModelTerminal::sgr(std::string_view params)
{
    for (const int n : numbers(params)) {
        if (n == 0)
            pen = Rendition{};
        else if (n == 7)
            pen.flags |= 1;
        else if (n == 1)
            pen.flags |= 2;
        else if (n >= 30 && n <= 37)
            pen.fg = n - 30;
        else if (n >= 90 && n <= 97)
            pen.fg = n - 90 + 8;
        else if (n == 39)
            pen.fg = -1;
        else if (n >= 40 && n <= 47)
            pen.bg = n - 40;
        else if (n >= 100 && n <= 107)
            pen.bg = n - 100 + 8;
        else if (n == 49)
            pen.bg = -1;
        else
            fail("SGR " + std::to_string(n) + " that the codes do not have");
    }
}

// The tests' made-up codes: ESC [ n f and ESC [ n b set the colours, ESC [ k flag 0.
void ModelTerminal::fakeColours(char final, int n)
{
    if (final == 'f')
        pen.fg = n;
    else if (final == 'b')
        pen.bg = n;
    else
        pen.flags |= 1;
}

void ModelTerminal::put(Glyph g, int cells)
{
    if (wrapPending) {
        wrapPending = false;
        wrap();
    }
    // From left of the right margin a line ends there; from right of it, at the screen's edge.
    const int edge = x <= right ? right : width_ - 1;
    const int end = x + cells - 1;
    if (end > edge) {
        fail("a wide character with one cell left before the margin");
        return;
    }
    at(x, y) = Shown{g, pen};
    lastGlyph_ = cells == 1 ? g : 0;
    if (cells == 2)
        at(x + 1, y) = Shown{platform::kWideRight, pen};
    breakWide(y, x, end);
    lastX_ = x;
    lastY_ = y;
    if (end < edge) {
        x = end + 1;
        return;
    }
    x = end;
    if (lastColumn == LastColumn::Waits)
        wrapPending = true;
    else if (lastColumn == LastColumn::Wraps)
        wrap();
}

// A combining mark joins the character written last.
void ModelTerminal::combine(char32_t mark)
{
    if (lastX_ < 0) {
        fail("a combining mark with no character written before it");
        return;
    }
    Shown& base = at(lastX_, lastY_);
    base.ch =
        platform::clusterGlyph(platform::glyphChars(base.ch) + mark, platform::isWide(base.ch));
}

// To the next line's start, from the margin (or edge) the cursor stands at.
void ModelTerminal::wrap()
{
    x = x <= right && x >= left ? left : 0;
    lineFeed();
}

// On the region's bottom row a line feed scrolls it, where the cursor is inside the margins;
// elsewhere it moves down a row, stopping at the screen's last.
void ModelTerminal::lineFeed()
{
    if (y == bottom) {
        if (insideMargins())
            scroll(1);
    } else if (y < height_ - 1) {
        ++y;
    }
}

void ModelTerminal::reverseIndex()
{
    if (y == top) {
        if (insideMargins())
            scroll(-1);
    } else if (y > 0) {
        --y;
    }
}

// The region's rows between the margins move up (dir > 0) or down one; the row brought in is
// erased.
void ModelTerminal::scroll(int dir)
{
    auto copyRow = [&](int to, int from) {
        std::copy(&at(left, from), &at(right, from) + 1, &at(left, to));
    };
    if (dir > 0)
        for (int r = top; r < bottom; ++r)
            copyRow(r, r + 1);
    else
        for (int r = bottom; r > top; --r)
            copyRow(r, r - 1);
    for (int r = top; r <= bottom; ++r)
        breakWide(r, left, right);
    erase(dir > 0 ? bottom : top, left, right);
}

// With background colour erase the blanks take the colours in force, without it the default
// ones; no attribute flags either way (as xterm has it).
void ModelTerminal::erase(int row, int from, int to)
{
    const Rendition r = backColorErase ? Rendition{pen.fg, pen.bg, 0} : Rendition{};
    std::fill(&at(from, row), &at(to, row) + 1, Shown{' ', r});
    breakWide(row, from, to);
}

// Cells from..to of the row were just changed: a wide character that they cut in two, inside
// or beside them, leaves its other half unknown (terminals blank it, in colours of their own).
void ModelTerminal::breakWide(int row, int from, int to)
{
    auto wideAt = [&](int cx) {
        return cx >= 0 && cx < width_ && platform::isWide(at(cx, row).ch);
    };
    auto rightHalfAt = [&](int cx) {
        return cx >= 0 && cx < width_ && at(cx, row).ch == platform::kWideRight;
    };
    for (const int cx : {from - 1, from, to, to + 1}) {
        if (cx < 0 || cx >= width_)
            continue;
        if ((wideAt(cx) && !rightHalfAt(cx + 1)) || (rightHalfAt(cx) && !wideAt(cx - 1)))
            at(cx, row) = Shown{kUnknown, {}};
    }
}

ModelTerminal::Shown ModelTerminal::expected(const ScreenBuffer& want, int cx, int cy,
                                             bool lastCellLeftOut, bool& any) const
{
    const Cell c = want.at(cx, cy);
    Glyph g = c.ch;
    any = false;
    if (lastCellLeftOut && cy == height_ - 1) {
        if (cx == width_ - 1)
            any = true;
        else if (cx == width_ - 2 && unicode && platform::isWide(g))
            g = ' ';
    }
    // Without Unicode each cell of text beyond CP437 shows '?'.
    if (!unicode && g >= platform::kGlyphUnicode)
        g = '?';
    // A wide character shows in one rendition, its left half's, whatever its right half's
    // cell holds (a band moved beside it may have brought that in).
    std::uint8_t attr = static_cast<std::uint8_t>(c.attr);
    if (unicode && g == platform::kWideRight && cx > 0 && platform::isWide(want.at(cx - 1, cy).ch))
        attr = static_cast<std::uint8_t>(want.at(cx - 1, cy).attr);
    return Shown{g, rendition(attr)};
}

bool ModelTerminal::shows(const ScreenBuffer& want, bool lastCellLeftOut) const
{
    if (!fault_.empty() || want.width() != width_ || want.height() != height_)
        return false;
    for (int cy = 0; cy < height_; ++cy)
        for (int cx = 0; cx < width_; ++cx) {
            bool any = false;
            const Shown e = expected(want, cx, cy, lastCellLeftOut, any);
            if (!any && !(at(cx, cy) == e))
                return false;
        }
    return true;
}

std::string ModelTerminal::describe(const ScreenBuffer& want, bool lastCellLeftOut) const
{
    std::string out;
    if (!fault_.empty())
        out += "fault: " + fault_ + "\n";
    if (want.width() != width_ || want.height() != height_)
        return out + "size " + std::to_string(width_) + " x " + std::to_string(height_) +
               ", wanted " + std::to_string(want.width()) + " x " + std::to_string(want.height());
    const ScreenBuffer shown = screen();
    for (int cy = 0; cy < height_; ++cy)
        out += shown.rowUtf8(cy) + "|\n";
    int listed = 0;
    for (int cy = 0; cy < height_; ++cy)
        for (int cx = 0; cx < width_ && listed < 12; ++cx) {
            bool any = false;
            const Shown e = expected(want, cx, cy, lastCellLeftOut, any);
            if (any || at(cx, cy) == e)
                continue;
            ++listed;
            out += "column " + std::to_string(cx) + ", row " + std::to_string(cy) + ": shows " +
                   describeCell(at(cx, cy).ch, at(cx, cy).r) + ", wanted " +
                   describeCell(e.ch, e.r) + "\n";
        }
    return out;
}

ScreenBuffer ModelTerminal::screen() const
{
    ScreenBuffer s(width_, height_);
    for (int cy = 0; cy < height_; ++cy)
        for (int cx = 0; cx < width_; ++cx) {
            const Shown& c = at(cx, cy);
            const unsigned attr = static_cast<unsigned>(std::max(c.r.fg, 0) & 0x0F) |
                                  static_cast<unsigned>(std::max(c.r.bg, 0) & 0x07) << 4 |
                                  (c.r.flags & 1u) << 7;
            s.at(cx, cy) = Cell{c.ch == kUnknown ? Glyph{'~'} : c.ch, attr};
        }
    return s;
}

void ModelTerminal::paint(const ScreenBuffer& s)
{
    for (int cy = 0; cy < height_; ++cy)
        for (int cx = 0; cx < width_; ++cx)
            at(cx, cy) =
                Shown{s.at(cx, cy).ch, rendition(static_cast<std::uint8_t>(s.at(cx, cy).attr))};
}

}  // namespace test
