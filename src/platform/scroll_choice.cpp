#include "platform/scroll_choice.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <tuple>

#include "platform/row_compare.h"

namespace platform {

namespace {

// Setting and resetting the region and moving there, in cells of the cost below.
constexpr long scrollOverhead = 16;
// How many of the likeliest shifts are weighed cell by cell.
constexpr int shiftCandidates = 2;

// The bands of rows worth scrolling by k, found in one pass (maximum subarray): new rows
// y0..y take old rows y0+k..y+k, and gain(y) is what new row y gains (and the cells it needs
// in place). take(y0, y, run, cells) is called for each band whose gain so far is positive.
template <class Gain, class Take>
void gainingBands(int from, int to, const Gain& gain, const Take& take)
{
    long run = 0, cells = 0;
    int runStart = from;
    for (int y = from; y <= to; ++y) {
        if (run <= 0) {
            run = cells = 0;
            runStart = y;
        }
        const auto [g, c] = gain(y);
        run += g;
        cells += c;
        if (run > 0)
            take(runStart, y, run, cells);
    }
}

// Terminals take left and right margins only with the left one left of the right one (a
// single column would be refused, and the whole width scroll): one column scrolls with a
// neighbour.
void twoColumnsAtLeast(int& left, int& right, int width)
{
    if (left != right || width < 2)
        return;
    if (right + 1 < width)
        ++right;
    else
        --left;
}

bool marginScrolls(const TerminalCodes& codes)
{
    return codes.leftRightMargins && codes.scrollUp && codes.scrollDown;
}

}  // namespace

// Not where a wide character straddles an edge, nor over rows whose contents are unknown.
void ScrollChoice::narrow(const TerminalCodes& codes, Scroll& s, const ScreenBuffer& next,
                          const ShownScreen& shown)
{
    if (!marginScrolls(codes))
        return;
    const int w = next.width();
    if (shown.anyStale(s.top, s.bottom))
        return;
    auto [lo, hi] = shown.changedColumns(next, s.top, s.bottom, 0, w - 1);
    twoColumnsAtLeast(lo, hi, w);
    if (hi < lo || (lo == 0 && hi == w - 1) ||
        (codes.unicode && shown.splitsWide(next, s.top, s.bottom, lo, hi)))
        return;
    s.left = lo;
    s.right = hi;
}

// The next line down moves the same band the same way, and then neither hashing the rows nor
// searching for the shift is needed. Otherwise the search decides.
std::optional<Scroll> ScrollChoice::repeated(const TerminalCodes& codes, const Scroll& p,
                                             const ScreenBuffer& next, const ShownScreen& shown,
                                             const ScreenChanges& changes)
{
    if (p.shift == 0)
        return std::nullopt;
    int left = p.left >= 0 ? p.left : 0;
    int right = p.left >= 0 ? p.right : next.width() - 1;
    if (shown.anyStale(p.top, p.bottom))
        return std::nullopt;
    // Rows that match shifted show what the update wants once scrolled, unless cells beside
    // the margins change: finding the changes need not compare them again.
    matched_.assign(static_cast<std::size_t>(next.height()), 1);
    // The margins close in on the columns that do change (a thumb that moved once widened
    // them), as narrow() would.
    if (p.left >= 0) {
        const auto [leftUsed, rightUsed] = markBeside(p, left, right, next, shown, changes);
        if (!leftUsed || !rightUsed) {
            std::tie(left, right) = shown.changedColumns(next, p.top, p.bottom, left, right);
            if (right < left)
                return std::nullopt;
            twoColumnsAtLeast(left, right, next.width());
        }
    }
    return weigh(codes, p, left, right, next, shown, changes);
}

// Between margins left..right, a row whose cells beside them change is written there after
// the scroll: it is not matched. Returns whether the columns left and right change at all.
std::pair<bool, bool> ScrollChoice::markBeside(const Scroll& p, int left, int right,
                                               const ScreenBuffer& next, const ShownScreen& shown,
                                               const ScreenChanges& changes)
{
    bool leftUsed = false, rightUsed = false;
    for (int y = p.top; y <= p.bottom; ++y) {
        if (changes.sameRow[y])
            continue;
        const int from = changes.inBox[y] ? changes.boxLeft : 0;
        const int to = changes.inBox[y] ? changes.boxRight : next.width();
        if (!shown.equal(next, y, from, left - from) ||
            !shown.equal(next, y, right + 1, to - right - 1))
            matched_[y] = 0;
        leftUsed = leftUsed || !(next.at(left, y) == shown.at(left, y));
        rightUsed = rightUsed || !(next.at(right, y) == shown.at(right, y));
    }
    return {leftUsed, rightUsed};
}

// Scroll p between columns left..right (where p.left >= 0; the whole width otherwise), taken
// only where the rows it moves then show nearly what the update wants, and where what they
// needed in place is known to outweigh its cost and the rows brought in. Rows of matched_
// that match shifted stay so.
std::optional<Scroll> ScrollChoice::weigh(const TerminalCodes& codes, const Scroll& p, int left,
                                          int right, const ScreenBuffer& next,
                                          const ShownScreen& shown, const ScreenChanges& changes)
{
    const auto& sameRow = changes.sameRow;
    const int n = right - left + 1;
    auto differ = [&](int y, int from) -> long {
        const Cell* a = &next.at(left, y);
        const Cell* b = &shown.at(left, from);
        if (std::memcmp(a, b, static_cast<std::size_t>(n) * sizeof(Cell)) == 0)
            return 0;
        return differingCells(a, b, n);
    };
    const int k = p.shift;
    // New rows `from`..`to` take old rows from+k..to+k; the others of the band are brought in.
    const int from = k > 0 ? p.top : p.top - k;
    const int to = k > 0 ? p.bottom - k : p.bottom;
    long cost = scrollOverhead, misses = 0;
    for (int y = p.top; y <= p.bottom; ++y)
        if (y < from || y > to)
            matched_[y] = 0;
    for (int y = from; y <= to; ++y) {
        const long d = differ(y, y + k);
        matched_[y] = matched_[y] && d == 0;
        misses += d;
    }
    if (misses > 2L * (to - from + 1))
        return std::nullopt;
    cost += misses;
    for (int y = p.top; y <= p.bottom; ++y)
        if (y < from || y > to)
            cost += n - (sameRow[y] ? 0 : differ(y, y));
    // The cells the moved rows need in place, counted only until they outweigh the cost.
    long inPlace = 0;
    for (int y = from; y <= to && inPlace <= cost; ++y)
        if (!sameRow[y])
            inPlace += differ(y, y);
    if (inPlace <= cost ||
        (p.left >= 0 && codes.unicode && shown.splitsWide(next, p.top, p.bottom, left, right)))
        return std::nullopt;
    Scroll s = p;
    if (p.left >= 0) {
        s.left = left;
        s.right = right;
    }
    s.gain = inPlace - cost;
    return s;
}

// The framework's rows, scrolled between margins where the terminal has them (the columns
// beside, a window's frame and scroll bar, are written where they change), else at the whole
// width.
std::optional<Scroll> ScrollChoice::hinted(const TerminalCodes& codes, const MovedRows& moved,
                                           const ScreenBuffer& next, const ShownScreen& shown,
                                           const ScreenChanges& changes)
{
    const Area& a = moved.area;
    const int w = next.width(), h = next.height();
    if (moved.rows == 0 || a.top < 0 || a.bottom > h || a.left < 0 || a.right > w ||
        a.left >= a.right || std::abs(moved.rows) >= a.bottom - a.top || !codes.scrollRegion ||
        codes.scrollForward.empty() || codes.scrollReverse.empty())
        return std::nullopt;
    Scroll p;
    p.top = a.top;
    p.bottom = a.bottom - 1;
    p.shift = moved.rows;
    if (shown.anyStale(p.top, p.bottom))
        return std::nullopt;
    // Between margins, only the columns that change in place move: those beside stay (the
    // digits that line numbers share).
    int left = 0, right = w - 1;
    if (marginScrolls(codes) && (a.left > 0 || a.right < w)) {
        std::tie(left, right) = shown.changedColumns(next, p.top, p.bottom, a.left, a.right - 1);
        if (right < left)
            return std::nullopt;
        twoColumnsAtLeast(left, right, w);
        p.left = left;
        p.right = right;
    }
    matched_.assign(static_cast<std::size_t>(h), 1);
    if (p.left >= 0)
        markBeside(p, left, right, next, shown, changes);
    return weigh(codes, p, left, right, next, shown, changes);
}

// A shift is worth trying where whole rows match shifted (found by their hashes). The few
// likeliest are weighed cell by cell: each row costs the cells that differ, in place or
// shifted, and the band of rows that gains most is found in one pass (maximum subarray). The
// rows that the scroll brings in must be written whole afterwards, which counts against it.
Scroll ScrollChoice::searched(const TerminalCodes& codes, const ScreenBuffer& next,
                              ShownScreen& shown, const ScreenChanges& changes)
{
    Scroll best;
    const int h = next.height();
    const int w = next.width();
    if (!codes.scrollRegion || codes.scrollForward.empty() || codes.scrollReverse.empty() || h < 3)
        return best;
    const auto& nextHash = changes.nextHash;

    // For each changed row, the known rows that show what it needs: their distance is a shift.
    byHash_.clear();
    for (int z = 0; z < h; ++z)
        if (!shown.stale(z))
            byHash_.emplace_back(shown.hash(z), z);
    std::sort(byHash_.begin(), byHash_.end());
    shiftRows_.assign(static_cast<std::size_t>(2 * h), 0);
    for (int y = 0; y < h; ++y) {
        if (shown.hash(y) == nextHash[y])
            continue;
        auto same =
            std::lower_bound(byHash_.begin(), byHash_.end(), std::make_pair(nextHash[y], 0));
        for (; same != byHash_.end() && same->first == nextHash[y]; ++same)
            if (std::abs(same->second - y) <= h - 2)
                ++shiftRows_[static_cast<std::size_t>(same->second - y + h)];
    }
    counts_.clear();  // (rows matching shifted, shift)
    for (int k = -(h - 2); k <= h - 2; ++k)
        if (k != 0 && shiftRows_[static_cast<std::size_t>(k + h)] > 0)
            counts_.emplace_back(shiftRows_[static_cast<std::size_t>(k + h)], k);
    std::sort(counts_.begin(), counts_.end(), std::greater<>());
    if (counts_.size() > static_cast<std::size_t>(shiftCandidates))
        counts_.resize(shiftCandidates);
    // A shift that matches far fewer rows than the best is not worth weighing.
    if (!counts_.empty()) {
        const int most = counts_.front().first;
        std::erase_if(counts_, [most](const auto& c) { return 2 * c.first < most; });
    }

    // Cells of new row y that differ from what the terminal shows on row `from`, compared as
    // the words they are stored in, many at a time.
    auto cost = [&](int y, int from) -> long {
        if (shown.stale(from))
            return w;
        if (shown.hash(from) == nextHash[y])
            return 0;
        return differingCells(&next.at(0, y), &shown.at(0, from), w);
    };
    inPlace_.resize(static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        inPlace_[y] = cost(y, y);

    for (const auto& [matches, k] : counts_) {
        auto gain = [&, k = k](int y) { return std::pair{inPlace_[y] - cost(y, y + k), 0L}; };
        auto take = [&, k = k](int runStart, int y, long run, long) {
            Scroll s;
            s.shift = k;
            s.top = k > 0 ? runStart : runStart + k;
            s.bottom = k > 0 ? y + k : y;
            long total = run - scrollOverhead;
            const int from = k > 0 ? y + 1 : s.top, to = k > 0 ? s.bottom : runStart - 1;
            for (int r = from; r <= to; ++r)
                total -= w - inPlace_[r];
            if (total > best.gain) {
                best = s;
                best.gain = total;
            }
        };
        gainingBands(std::max(0, -k), std::min(h, h - k) - 1, gain, take);
    }
    return best;
}

// The columns lo..hi + 1 of rows top..bottom that match k rows away more often than in place,
// and those beside them that change as much either way (a digit that changes on one row
// only); {-1, -1}: none.
std::pair<int, int> ScrollChoice::movingColumns(int k, int top, int bottom, int lo, int hi,
                                                const ScreenBuffer& next, const ShownScreen& shown)
{
    const int w = next.width();
    bandColumns_.clear();
    int left = -1, right = -1;
    for (int x = lo; x <= hi + 1 && x < w; ++x) {
        int inPlace = 0, shifted = 0;
        for (int y = top; y <= bottom; ++y) {
            const Cell c = next.at(x, y);
            inPlace += !(c == shown.at(x, y));
            if (y + k >= top && y + k <= bottom)
                shifted += !(c == shown.at(x, y + k));
        }
        bandColumns_.push_back({inPlace, shifted});
        if (shifted < inPlace) {
            left = left < 0 ? x : left;
            right = x;
        }
    }
    if (left < 0)
        return {-1, -1};
    auto column = [&](int x) { return bandColumns_[static_cast<std::size_t>(x - lo)]; };
    while (left > lo && column(left - 1).first > 0 &&
           column(left - 1).second <= column(left - 1).first)
        --left;
    while (right < hi && column(right + 1).first > 0 &&
           column(right + 1).second <= column(right + 1).first)
        ++right;
    // Writing on the right margin leaves the cursor waiting to wrap, where no move from it
    // can be trusted: a column that needs nothing either way goes inside.
    if (right + 1 < w && right + 1 - lo < static_cast<int>(bandColumns_.size()) &&
        column(right + 1).first == 0 && column(right + 1).second <= 1)
        ++right;
    twoColumnsAtLeast(left, right, w);
    return {left, right};
}

// A list whose titles differ only in a few columns (their numbers) changes one or two cells
// on every row when it scrolls, and whole rows do not match shifted. The columns may: those
// whose cells match one row away more often than in place, over the rows that changed, can
// scroll between margins, and then only the row brought in needs them. Weighed here in cells,
// as searched() does; the writer lets the bytes decide.
std::optional<Scroll> ScrollChoice::band(const TerminalCodes& codes, const Scroll& p,
                                         const ScreenBuffer& next, const ShownScreen& shown,
                                         const ScreenChanges& changes)
{
    // Where rows change in more cells than this on the whole, the moves between them count
    // for little beside the cells.
    constexpr long kFewPerRow = 4;
    if (!marginScrolls(codes) || !codes.scrollRegion || !codes.backColorErase ||
        changes.count < 3 || changes.cells(kTrialCells, shown) < 0)
        return std::nullopt;
    const int h = next.height(), w = next.width();
    int top = -1, bottom = -1, lo = w, hi = -1;
    long differing = 0;
    for (int y = 0; y < h; ++y) {
        if (changes.shown(y))
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        const ScreenChanges::Row& row = changes.rows[static_cast<std::size_t>(y)];
        const int from = row.first, count = row.last - from + 1;
        lo = std::min(lo, from);
        hi = std::max(hi, row.last);
        differing += differingCells(&next.at(from, y), &shown.at(from, y), count);
        if (differing > kFewPerRow * changes.count)
            return std::nullopt;
    }
    // A row the terminal may show otherwise is a changed row: from here on every row is known.
    if (bottom - top < 2)
        return std::nullopt;
    Scroll best;
    for (const int k : {1, -1}) {
        int left = 0, right = 0;
        std::tie(left, right) = movingColumns(k, top, bottom, lo, hi, next, shown);
        if (left < 0)
            continue;
        // The last scroll's margins, where they hold these columns and a few more: setting
        // margins again costs more than the cells.
        if (p.left >= 0 && p.shift == k && p.left <= left && p.right >= right &&
            (p.right - p.left) - (right - left) <= 2) {
            left = p.left;
            right = p.right;
        }
        const int n = right - left + 1;
        auto differ = [&](int y, int from) {
            return differingCells(&next.at(left, y), &shown.at(left, from), n);
        };
        // The band that gains most, as in searched(): new rows runStart..y come from rows k
        // away, and the row brought in is written whole. Rows that need nothing in place gain
        // nothing. Taken only where it saves at least half the cells: a chance match of a few
        // cells is no list.
        auto gain = [&](int y) {
            const long inPlace = differ(y, y);
            return std::pair{inPlace - differ(y, y + k), inPlace};
        };
        auto take = [&](int runStart, int y, long run, long runCells) {
            Scroll s;
            s.shift = k;
            s.top = k > 0 ? runStart : runStart + k;
            s.bottom = k > 0 ? y + k : y;
            const int in = k > 0 ? s.bottom : s.top;
            s.gain = run - (n - differ(in, in));
            s.left = left;
            s.right = right;
            if (s.gain > best.gain && 2 * s.gain >= runCells &&
                !(codes.unicode && shown.splitsWide(next, s.top, s.bottom, left, right)))
                best = s;
        };
        gainingBands(std::max(top, -k), std::min(bottom, h - 1 - k), gain, take);
    }
    if (best.gain <= 0)
        return std::nullopt;
    return best;
}

}  // namespace platform
