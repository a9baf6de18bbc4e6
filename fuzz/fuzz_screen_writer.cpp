// The screen writer over random sequences of screens, written into the model terminal, which
// must show each screen after its update (and the cursor where it was asked for).
//
// Input: four bytes say the terminal, then operations on one screen buffer, as the program
// keeps it.
//   byte 0      width 2 + b % 63
//   byte 1      height 2 + b % 23
//   byte 2      bit 0 Unicode, bit 1 background colour erase, bit 2 erase-characters,
//               bits 3-4 the last column (0, 1: waits to wrap; 2: wraps at once, which comes
//               with no scrolling region and no margins, as on the terminals that do it;
//               3: no auto margins), bit 5 left and right margins, bit 6 relative moves and
//               counted scrolls, bit 7 styles without colours (attributes alone)
//   byte 3      bit 0 no scrolling region, bit 1 no column move, bit 2 SGR colours (else
//               made-up ones), bit 3 no counted scrolls, bit 4 the margins and the repeat
//               are confirmed only at the first operation 7 (as the terminal's answer comes
//               late), bits 5-6 the palette's first style, bit 7 the terminal repeats the last
//               character (REP, ESC [ n b: with SGR colours only)
// Then, operation by operation (the low three bits of its byte; missing bytes read as 0):
//   0 x y n c       a run of n cells alike (c: glyph and palette style, as below)
//   1 x y n c...    n cells of text, each of its own
//   2 t b l r k f   the box of rows t..b, columns l..r moves up k rows (k as signed: down),
//                   as a view scrolls; the rows it uncovers take text made from f. The next
//                   update is told of the last such move, as the framework tells the writer
//   3 x y w h c     a rectangle of one cell
//   4 f [x y] [t b l r k]
//                   an update: f bit 0 places the cursor at (x, y), bit 1 says nothing of the
//                   area that changed, bit 2 says a wider area than changed, bit 3 tells of no
//                   move, bit 4 tells of rows t..b, columns l..r moved up k instead (whether
//                   they did or not: a hint that does not hold must still give the screen)
//   5 w h           a new size (the terminal's contents become unknown, the driver forgets
//                   what it showed)
//   6 t b l r       something else wrote on the terminal and left region and margins there
//   7 s             the palette: four styles from s
// A cell byte c: bits 0-3 the glyph (blanks, letters, line drawing, a block, text beyond
// CP437 narrow and wide, with combining marks), bits 4-5 the palette style.
// The screen is updated once more at the end.

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <tuple>

#include "fuzz_support.h"
#include "platform/glyph.h"
#include "platform/screen_buffer.h"
#include "platform/screen_writer.h"
#include "support/model_terminal/model_terminal.h"

namespace {

using platform::Cell;
using platform::Glyph;
using platform::ScreenBuffer;
using platform::TerminalCodes;
using test::LastColumn;
using test::ModelTerminal;

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    int next() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_, at_ = 0;
};

// Line drawing and a block: the alternate character set, or UTF-8 on a Unicode terminal.
constexpr std::uint8_t kLine = 0xC4, kBar = 0xB3, kCorner = 0xDA, kBlock = 0xDB;

std::array<Glyph, 16> glyphPool()
{
    return {' ',
            'a',
            'b',
            'Z',
            '.',
            kLine,
            kBar,
            kCorner,
            kBlock,
            ' ',
            platform::glyphOf(U'\u0151', false),
            platform::glyphOf(U'\u4E2D', true),
            platform::glyphOf(U'\U0001F600', true),
            platform::clusterGlyph(U"x\u0301", false),
            platform::clusterGlyph(U"\u6587\u0301", true),
            '#'};
}

struct Terminal {
    TerminalCodes codes;
    bool region = false, margins = false;
    LastColumn last = LastColumn::Waits;
};

Terminal terminalOf(int kind, int variant)
{
    Terminal t;
    TerminalCodes& c = t.codes;
    c = (variant & 4) ? test::ansiCodes() : test::fakeCodes();
    c.unicode = (kind & 1) != 0;
    c.backColorErase = (kind & 2) != 0;
    if (!(kind & 4))
        c.eraseChars = nullptr;
    const int lastBits = (kind >> 3) & 3;
    t.last = lastBits == 2   ? LastColumn::Wraps
             : lastBits == 3 ? LastColumn::Stays
                             : LastColumn::Waits;
    c.avoidLastCell = t.last == LastColumn::Wraps;
    const bool region = !(variant & 1) && t.last != LastColumn::Wraps;
    t.region = region;
    t.margins = (kind & 0x20) != 0 && region;
    // The relative moves and counted scrolls are those of the SGR-coloured codes.
    const TerminalCodes moves = test::ansiCodes();
    const bool relative = (kind & 0x40) != 0;
    c.cursorUp = relative ? moves.cursorUp : nullptr;
    c.cursorDown = relative ? moves.cursorDown : nullptr;
    c.cursorRight = relative ? moves.cursorRight : nullptr;
    c.scrollUp = relative ? moves.scrollUp : nullptr;
    c.scrollDown = relative ? moves.scrollDown : nullptr;
    c.cursorLeft = relative ? moves.cursorLeft : "";
    c.carriageReturn = relative ? moves.carriageReturn : "";
    c.cursorDownOne = relative ? moves.cursorDownOne : "";
    if (variant & 8)
        c.scrollUp = c.scrollDown = nullptr;
    if (!region) {
        c.scrollRegion = nullptr;
        c.scrollForward.clear();
        c.scrollReverse.clear();
        c.scrollUp = c.scrollDown = nullptr;
    }
    if (variant & 2)
        c.moveToColumn = nullptr;
    // Without colours a style is its attributes: reverse from bit 7, bold from bit 3.
    if (kind & 0x80) {
        c.flagCodes = {(variant & 4) ? "\x1b[7m" : "\x1b[k", "\x1b[1m"};
        for (int a = 0; a < 256; ++a)
            c.styles[a] = {-1, -1, static_cast<std::uint8_t>((a >> 7) | ((a >> 3) & 1) << 1)};
    }
    for (const auto& [g, alt, utf8] : {std::tuple{kLine, 'q', "\u2500"},
                                       {kBar, 'x', "\u2502"},
                                       {kCorner, 'l', "\u250C"},
                                       {kBlock, 'a', "\u2588"}}) {
        c.glyphAlt[g] = !c.unicode;
        c.glyphs[g] = c.unicode ? std::string_view(utf8) : std::string_view(&alt, 1);
    }
    return t;
}

// The cell just written, wide characters with their right half; a wide one that does not fit
// in the row is left out.
void putGlyph(ScreenBuffer& s, int x, int y, Glyph g, std::uint8_t attr)
{
    if (!s.contains(x, y))
        return;
    if (platform::isWide(g)) {
        if (x + 1 >= s.width())
            return;
        s.at(x + 1, y) = Cell{platform::kWideRight, attr};
    }
    s.at(x, y) = Cell{g, attr};
}

// A line of text made from f: words of letters, then blanks to the end.
void textRow(ScreenBuffer& s, int y, int left, int right, int f, std::uint8_t attr)
{
    const int end = left + (f * 7) % (right - left + 2);
    for (int x = left; x <= right; ++x) {
        const bool letter = x < end && (x + f) % 6 != 0;
        s.at(x, y) = Cell{static_cast<Glyph>(letter ? 'a' + (x * 3 + f) % 26 : ' '), attr};
    }
}

bool moveBox(ScreenBuffer& s, int t, int b, int l, int r, int k, int f, std::uint8_t attr)
{
    const int rows = b - t + 1;
    if (k == 0 || std::abs(k) >= rows)
        return false;
    auto copy = [&](int to, int from) {
        std::copy(&s.at(l, from), &s.at(r, from) + 1, &s.at(l, to));
    };
    if (k > 0) {
        for (int y = t; y <= b - k; ++y)
            copy(y, y + k);
        for (int y = b - k + 1; y <= b; ++y)
            textRow(s, y, l, r, f + y, attr);
    } else {
        for (int y = b; y >= t - k; --y)
            copy(y, y + k);
        for (int y = t; y < t - k; ++y)
            textRow(s, y, l, r, f + y, attr);
    }
    return true;
}

// The area in which `next` differs from `before` (all of it for another size).
platform::Area changedArea(const ScreenBuffer& before, const ScreenBuffer& next)
{
    if (before.width() != next.width() || before.height() != next.height())
        return {};
    platform::Area a{next.height(), 0, next.width(), 0};
    for (int y = 0; y < next.height(); ++y)
        for (int x = 0; x < next.width(); ++x)
            if (!(before.at(x, y) == next.at(x, y))) {
                a.top = std::min(a.top, y);
                a.bottom = std::max(a.bottom, y + 1);
                a.left = std::min(a.left, x);
                a.right = std::max(a.right, x + 1);
            }
    return a;
}

// Escapes and control bytes as ^[ and the like, for a failed check's report.
std::string visible(const std::string& bytes)
{
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20) {
            out += '^';
            out += static_cast<char>(b + 0x40);
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    Input in(data, size);
    int w = 2 + in.next() % 63;
    int h = 2 + in.next() % 23;
    const int kind = in.next(), variant = in.next();
    Terminal t = terminalOf(kind, variant);
    const bool leftOut = t.codes.avoidLastCell;
    ModelTerminal term(w, h);
    term.unicode = t.codes.unicode;
    term.backColorErase = t.codes.backColorErase;
    term.lastColumn = t.last;
    term.repeats = (variant & 0x84) == 0x84;
    term.rendition = [styles = t.codes.styles](std::uint8_t a) {
        return test::Rendition{styles[a].fgColour, styles[a].bgColour, styles[a].flags};
    };
    term.altGlyphs.clear();
    for (int g = 0; g < 256; ++g)
        if (t.codes.glyphAlt[g])
            term.altGlyphs[t.codes.glyphs[g].view()[0]] = static_cast<Glyph>(g);
    platform::ScreenWriter writer(std::move(t.codes));
    bool confirmMargins = t.margins, confirmRepeat = term.repeats;
    auto confirm = [&] {
        if (confirmRepeat)
            writer.useRepeat([](int n) { return "\x1b[" + std::to_string(n) + "b"; });
        confirmRepeat = false;
        if (!confirmMargins)
            return;
        confirmMargins = false;
        writer.useLeftRightMargins(
            [](int l, int r) {
                return "\x1b[" + std::to_string(l + 1) + ";" + std::to_string(r + 1) + "s";
            },
            "\x1b[s");
    };
    if (!(variant & 0x10))
        confirm();

    static const std::array<Glyph, 16> pool = glyphPool();
    std::array<std::uint8_t, 4> palette{};
    auto setPalette = [&](int s) {
        for (int i = 0; i < 4; ++i)
            palette[i] = static_cast<std::uint8_t>(s * 37 + i * 0x29 + (i == 3 ? 0x80 : 0));
    };
    setPalette((variant >> 5) & 3);
    auto cellOf = [&](int c) { return std::pair{pool[c & 15], palette[(c >> 4) & 3]}; };

    ScreenBuffer screen(w, h), before;
    screen.fill(Cell{'.', palette[0]});
    int updates = 0;
    bool known = false;         // the writer knows what the terminal shows
    platform::MovedRows moved;  // the last move since the last update
    auto update = [&](int flags, int cx, int cy, platform::MovedRows told) {
        screen.settleWide();
        platform::Area area = changedArea(before, screen);
        if (flags & 2) {
            area = {};
        } else if ((flags & 4) && area.bottom <= h) {
            area.top = std::max(0, area.top - 1);
            area.bottom = std::min(h, area.bottom + 2);
            area.left = 0;
        }
        const bool place = (flags & 1) != 0;
        if (flags & 8)
            told = {};
        else if (!(flags & 16))
            told = moved;
        moved = {};
        const std::string& bytes = writer.update(screen, place, cx, cy, area, told);
        term.apply(bytes);
        if (!term.shows(screen, leftOut)) {
            std::fprintf(stderr, "update %d, %d x %d, bytes:\n%s\n%s\n", updates, w, h,
                         visible(bytes).c_str(), term.describe(screen, leftOut).c_str());
            FUZZ_CHECK(term.shows(screen, leftOut));
        }
        if (place && cx < w && cy < h)
            FUZZ_CHECK(term.x == cx && term.y == cy && !term.wrapPending);
        // A screen shown already needs nothing; but a wide character in the two bottom-right
        // cells, left out, goes as a blank again each time (a few bytes, on terminals that
        // wrap at once).
        const bool wideLeftOut =
            leftOut && term.unicode && platform::isWide(screen.at(w - 2, h - 1).ch);
        FUZZ_CHECK(!(known && !place && screen == before && !wideLeftOut) || bytes.empty());
        known = true;
        before = screen;
        ++updates;
    };

    while (!in.empty() && updates < 256) {
        const int op = in.next() & 7;
        switch (op) {
        case 0: {
            const int x = in.next() % w, y = in.next() % h, n = 1 + in.next() % w;
            const auto [g, attr] = cellOf(in.next());
            for (int i = 0; i < n && x + i < w; i += platform::isWide(g) ? 2 : 1)
                putGlyph(screen, x + i, y, g, attr);
            break;
        }
        case 1: {
            int x = in.next() % w;
            const int y = in.next() % h, n = 1 + in.next() % 16;
            for (int i = 0; i < n && x < w; ++i) {
                const auto [g, attr] = cellOf(in.next());
                putGlyph(screen, x, y, g, attr);
                x += platform::isWide(g) ? 2 : 1;
            }
            break;
        }
        case 2: {
            int tp = in.next() % h, bt = in.next() % h, l = in.next() % w, r = in.next() % w;
            const int k = static_cast<std::int8_t>(in.next()) % h;
            const int f = in.next();
            const int top = std::min(tp, bt), bottom = std::max(tp, bt);
            const int left = std::min(l, r), right = std::max(l, r);
            if (moveBox(screen, top, bottom, left, right, k, f, palette[f & 3]))
                moved = {{top, bottom + 1, left, right + 1}, k};
            break;
        }
        case 3: {
            const int x = in.next() % w, y = in.next() % h;
            const int rw = 1 + in.next() % w, rh = 1 + in.next() % h;
            const auto [g, attr] = cellOf(in.next());
            for (int yy = y; yy < std::min(h, y + rh); ++yy)
                for (int xx = x; xx < std::min(w, x + rw); xx += platform::isWide(g) ? 2 : 1)
                    putGlyph(screen, xx, yy, g, attr);
            break;
        }
        case 4: {
            const int flags = in.next();
            const int cx = (flags & 1) ? in.next() % w : 0, cy = (flags & 1) ? in.next() % h : 0;
            platform::MovedRows told;
            if (flags & 16) {
                const int tp = in.next() % h, bt = in.next() % h;
                const int l = in.next() % w, r = in.next() % w;
                told = {
                    {std::min(tp, bt), std::max(tp, bt) + 1, std::min(l, r), std::max(l, r) + 1},
                    static_cast<std::int8_t>(in.next()) % h};
            }
            update(flags, cx, cy, told);
            break;
        }
        case 5:
            w = 2 + in.next() % 63;
            h = 2 + in.next() % 23;
            screen.resize(w, h);
            screen.fill(Cell{'.', palette[0]});
            term.resize(w, h);
            writer.invalidate();
            known = false;
            moved = {};
            break;
        case 6: {
            const int tp = in.next() % h, bt = in.next() % h, l = in.next() % w, r = in.next() % w;
            term.resize(w, h);
            // Only what the terminal has: a terminal without a region scrolls the whole screen.
            if (tp < bt && t.region) {
                term.top = tp;
                term.bottom = bt;
            }
            if (l < r && t.margins && !confirmMargins) {
                term.left = l;
                term.right = r;
            }
            writer.invalidate();
            known = false;
            break;
        }
        default:
            setPalette(in.next());
            confirm();
            break;
        }
    }
    update(0, 0, 0, {});
    return 0;
}
