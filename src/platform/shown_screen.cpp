#include "platform/shown_screen.h"

#include <algorithm>

#include "platform/glyph.h"

namespace platform {

namespace {

// A cell the terminal shows but the writer does not know (brought in between margins without a
// known background): no buffer holds it (a wide cluster beyond any table), so it is written.
constexpr Cell kUnknownCell{kGlyphMask, 0};

}  // namespace

void ShownScreen::reset(int width, int height)
{
    cells_.resize(width, height);
    const auto h = static_cast<std::size_t>(height);
    rows_.stale.assign(h, 1);
    rows_.hash.assign(h, 0);
    rows_.hashed.assign(h, 0);
}

bool ShownScreen::anyStale(int top, int bottom) const
{
    for (int y = top; y <= bottom; ++y)
        if (stale(y))
            return true;
    return false;
}

std::pair<int, int> ShownScreen::changedColumns(const ScreenBuffer& next, int top, int bottom,
                                                int first, int last) const
{
    int lo = last + 1, hi = first - 1;
    for (int y = top; y <= bottom; ++y) {
        int x = first;
        while (x < lo && next.at(x, y) == at(x, y))
            ++x;
        lo = std::min(lo, x);
        x = last;
        while (x > hi && next.at(x, y) == at(x, y))
            --x;
        hi = std::max(hi, x);
    }
    return {lo, hi};
}

bool ShownScreen::splitsWide(const ScreenBuffer& next, int top, int bottom, int lo, int hi) const
{
    const int w = next.width();
    // Mostly no cell at either edge holds a glyph beyond CP437: found without a branch per cell.
    const int before = std::max(lo - 1, 0), after = std::min(hi + 1, w - 1);
    std::uint32_t any = 0;
    for (int y = top; y <= bottom; ++y)
        for (const ScreenBuffer* s : {&cells_, &next})
            any |= s->at(before, y).word() | s->at(lo, y).word() | s->at(hi, y).word() |
                   s->at(after, y).word();
    if (!beyondCp437(any))
        return false;
    for (int y = top; y <= bottom; ++y)
        for (const ScreenBuffer* b : {&cells_, &next}) {
            if (lo > 0 && (isWide(b->at(lo - 1, y).ch) || b->at(lo, y).ch == kWideRight))
                return true;
            if (hi < w - 1 && (isWide(b->at(hi, y).ch) || b->at(hi + 1, y).ch == kWideRight))
                return true;
        }
    return false;
}

void ShownScreen::scroll(const Scroll& s, int blankAttr)
{
    const bool narrow = s.left >= 0;
    const int left = narrow ? s.left : 0;
    const int right = narrow ? s.right : width() - 1;
    auto copyRow = [&](int to, int from) {
        std::copy(&at(left, from), &at(right, from) + 1, &at(left, to));
        const auto t = static_cast<std::size_t>(to), f = static_cast<std::size_t>(from);
        rows_.stale[t] = rows_.stale[f];
        rows_.hash[t] = rows_.hash[f];
        rows_.hashed[t] = rows_.hashed[f];
    };
    const bool blanks = blankAttr >= 0;
    auto broughtIn = [&](int y) {
        if (!blanks && narrow) {
            std::fill(&at(left, y), &at(right, y) + 1, kUnknownCell);
            return;
        }
        rows_.stale[static_cast<std::size_t>(y)] = !blanks;
        rows_.hashed[static_cast<std::size_t>(y)] = 0;
        if (blanks)
            for (int x = left; x <= right; ++x)
                at(x, y) = Cell{' ', static_cast<std::uint8_t>(blankAttr)};
    };
    if (s.shift > 0) {
        for (int y = s.top; y <= s.bottom - s.shift; ++y)
            copyRow(y, y + s.shift);
    } else {
        for (int y = s.bottom; y >= s.top - s.shift; --y)
            copyRow(y, y + s.shift);
    }
    for (int y = s.firstIn(); y <= s.lastIn(); ++y)
        broughtIn(y);
    // Between margins the rows mix cells that moved with cells that stayed: hashed when next
    // asked for.
    if (narrow)
        std::fill(rows_.hashed.begin() + s.top, rows_.hashed.begin() + s.bottom + 1, 0);
}

}  // namespace platform
