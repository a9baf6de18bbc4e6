#include "platform/screen_writer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <tuple>
#include <utility>

namespace platform {

namespace {

static_assert(sizeof(Cell) == 4, "rows are compared and hashed as bytes");

// Two cells at a time; only equal rows need equal hashes, and a collision costs no more than
// a comparison that finds the rows differ (or, in bestScroll, a few bytes more). Each step is
// a bijection of the hash so far, so rows that differ in one word always hash apart.
std::uint64_t rowHash(const ScreenBuffer& s, int y)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&s.at(0, y));
    const std::size_t n = static_cast<std::size_t>(s.width()) * sizeof(Cell);
    std::uint64_t h = 1469598103934665603ull;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, bytes + i, 8);
        h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    }
    for (; i < n; ++i)
        h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

// Four cells at a time, as words in one vector register: each lane of `same` counts down by
// one for each cell that matches.
long differingCells(const Cell* a, const Cell* b, int w)
{
    using Words = std::uint32_t __attribute__((vector_size(16)));
    using Counts = std::int32_t __attribute__((vector_size(16)));
    Counts same{};
    int i = 0;
    for (; i + 4 <= w; i += 4) {
        Words u, v;
        std::memcpy(&u, a + i, sizeof u);
        std::memcpy(&v, b + i, sizeof v);
        same += u == v;
    }
    long n = w + same[0] + same[1] + same[2] + same[3];
    for (; i < w; ++i)
        n -= a[i] == b[i];
    return n;
}

// A cell the terminal shows but the writer does not know (brought in between margins without a
// known background): no buffer holds it (a wide cluster beyond any table), so it is written.
constexpr Cell kUnknownCell{kGlyphMask, 0};

// Setting and resetting the region and moving there, in cells of the cost below.
constexpr long scrollOverhead = 16;
// How many of the likeliest shifts are weighed cell by cell.
constexpr int shiftCandidates = 2;
// Other ways of writing an update are tried on small ones only: the trials' copies stay with
// the process, which many readers add up.
constexpr int kTrialCells = 1024;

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

}  // namespace

ScreenWriter::ScreenWriter(TerminalCodes&& codes) : codes_(std::move(codes))
{
    // No move along a row is shorter than the shortest of these.
    shortestMove_ = codes_.moveTo(0, 0).size();
    if (codes_.moveToColumn)
        shortestMove_ = std::min(shortestMove_, codes_.moveToColumn(0).size());
    if (codes_.cursorRight)
        shortestMove_ = std::min(shortestMove_, codes_.cursorRight(1).size());
}

void ScreenWriter::useLeftRightMargins(std::function<std::string(int left, int right)> set,
                                       std::string reset)
{
    codes_.leftRightMargins = std::move(set);
    codes_.marginsReset = std::move(reset);
    marginLeft_ = marginRight_ = -1;
    lastScroll_ = Scroll{};  // the next scroll may keep to fewer columns
}

void ScreenWriter::setMargins(int left, int right)
{
    if (left == 0 && right == shown_.width() - 1) {
        out_ += codes_.marginsReset;
        marginLeft_ = marginRight_ = -1;
    } else {
        out_ += codes_.leftRightMargins(left, right);
        marginLeft_ = left;
        marginRight_ = right;
    }
    cursorY_ = cursorX_ = -1;
}

// Cells fromX..toX are about to be written: narrower margins would wrap them.
void ScreenWriter::fitMargins(int fromX, int toX)
{
    if (marginsNarrow() && !pastMargins(fromX) && (fromX < marginLeft_ || toX > marginRight_))
        setMargins(0, shown_.width() - 1);
}

// The columns of the band that change in place, where the terminal can scroll them alone: the
// cells beside them stay as they are. Not where a wide character straddles an edge, nor over
// rows whose contents are unknown.
void ScreenWriter::marginsFor(Scroll& s, const ScreenBuffer& next) const
{
    if (!codes_.leftRightMargins || !codes_.scrollUp || !codes_.scrollDown)
        return;
    const int w = next.width();
    for (int y = s.top; y <= s.bottom; ++y)
        if (stale_[y])
            return;
    auto [lo, hi] = changedColumns(next, s.top, s.bottom, 0, w - 1);
    twoColumnsAtLeast(lo, hi, w);
    if (hi < lo || (lo == 0 && hi == w - 1) || splitsWide(next, s.top, s.bottom, lo, hi))
        return;
    s.left = lo;
    s.right = hi;
}

// The first and last of columns first..last that differ in place on any of rows top..bottom;
// last < first when none does.
std::pair<int, int> ScreenWriter::changedColumns(const ScreenBuffer& next, int top, int bottom,
                                                 int first, int last) const
{
    int lo = last + 1, hi = first - 1;
    for (int y = top; y <= bottom; ++y) {
        int x = first;
        while (x < lo && next.at(x, y) == shown_.at(x, y))
            ++x;
        lo = std::min(lo, x);
        x = last;
        while (x > hi && next.at(x, y) == shown_.at(x, y))
            --x;
        hi = std::max(hi, x);
    }
    return {lo, hi};
}

bool ScreenWriter::cellsEqual(const ScreenBuffer& next, int y, int x, int count) const
{
    if (count <= 0)
        return true;
    // A few cells (a frame's column beside the margins) are compared here, not in a call.
    if (count <= 4) {
        const Cell* a = &next.at(x, y);
        const Cell* b = &shown_.at(x, y);
        for (int i = 0; i < count; ++i)
            if (!(a[i] == b[i]))
                return false;
        return true;
    }
    return std::memcmp(&next.at(x, y), &shown_.at(x, y),
                       static_cast<std::size_t>(count) * sizeof(Cell)) == 0;
}

// A wide character across either edge of columns lo..hi, on the terminal or in the update:
// scrolling only between them would cut it.
bool ScreenWriter::splitsWide(const ScreenBuffer& next, int top, int bottom, int lo, int hi) const
{
    if (!codes_.unicode)
        return false;
    const int w = next.width();
    // Mostly no cell at either edge holds a glyph beyond CP437: found without a branch per cell.
    const int before = std::max(lo - 1, 0), after = std::min(hi + 1, w - 1);
    std::uint32_t any = 0;
    for (int y = top; y <= bottom; ++y)
        for (const ScreenBuffer* s : {&shown_, &next})
            any |= s->at(before, y).word() | s->at(lo, y).word() | s->at(hi, y).word() |
                   s->at(after, y).word();
    if (!beyondCp437(any))
        return false;
    for (int y = top; y <= bottom; ++y)
        for (const ScreenBuffer* b : {&shown_, &next}) {
            if (lo > 0 && (isWide(b->at(lo - 1, y).ch) || b->at(lo, y).ch == kWideRight))
                return true;
            if (hi < w - 1 && (isWide(b->at(hi, y).ch) || b->at(hi + 1, y).ch == kWideRight))
                return true;
        }
    return false;
}

std::uint64_t ScreenWriter::shownHash(int y)
{
    if (!hashed_[y]) {
        shownHash_[y] = rowHash(shown_, y);
        hashed_[y] = 1;
    }
    return shownHash_[y];
}

// The scroll of the last update, weighed alone: the next line down moves the same band the
// same way, and then neither hashing the rows nor searching for the shift is needed. Taken
// only where the rows it moves then show nearly what the update wants, and where what they
// needed in place is known to outweigh the rows brought in; otherwise the search decides.
bool ScreenWriter::repeatScroll(const ScreenBuffer& next, Scroll& s)
{
    const Scroll& p = lastScroll_;
    if (p.shift == 0)
        return false;
    int left = p.left >= 0 ? p.left : 0;
    int right = p.left >= 0 ? p.right : next.width() - 1;
    for (int y = p.top; y <= p.bottom; ++y)
        if (stale_[y])
            return false;
    // Rows that match shifted show what the update wants once scrolled, unless cells beside
    // the margins change: findChanges need not compare them again.
    scrollMatched_.assign(static_cast<std::size_t>(next.height()), 1);
    // Between margins, the columns beside them need nothing but on a row or two, in colours
    // that the margins' edges do not have (a scroll bar's thumb, written where it stands): a
    // column of the text changing there (a line number that now reaches it) wants wider
    // margins. The margins close in on the columns that do change (a thumb that moved once
    // widened them), as marginsFor would.
    constexpr int kBesideRows = 2;
    if (p.left >= 0) {
        bool leftUsed = false, rightUsed = false;
        int beside = 0;
        for (int y = p.top; y <= p.bottom; ++y) {
            if (sameRow_[y])
                continue;
            const int from = inBox_[y] ? boxLeft_ : 0;
            const int to = inBox_[y] ? boxRight_ : next.width();
            if (!cellsEqual(next, y, from, left - from) ||
                !cellsEqual(next, y, right + 1, to - right - 1)) {
                if (++beside > kBesideRows)
                    return false;
                scrollMatched_[y] = 0;
                const std::uint32_t edges[] = {next.at(left, y).attr, next.at(right, y).attr};
                auto besideText = [&](int x0, int x1) {
                    for (int x = x0; x < x1; ++x) {
                        const Cell c = next.at(x, y);
                        if (!(c == shown_.at(x, y)) && (c.attr == edges[0] || c.attr == edges[1]))
                            return true;
                    }
                    return false;
                };
                if (besideText(from, left) || besideText(right + 1, to))
                    return false;
            }
            leftUsed = leftUsed || !(next.at(left, y) == shown_.at(left, y));
            rightUsed = rightUsed || !(next.at(right, y) == shown_.at(right, y));
        }
        if (!leftUsed || !rightUsed) {
            std::tie(left, right) = changedColumns(next, p.top, p.bottom, left, right);
            if (right < left)
                return false;
            twoColumnsAtLeast(left, right, next.width());
        }
    }
    const int n = right - left + 1;
    auto differ = [&](int y, int from) -> long {
        const Cell* a = &next.at(left, y);
        const Cell* b = &shown_.at(left, from);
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
            scrollMatched_[y] = 0;
    for (int y = from; y <= to; ++y) {
        const long d = differ(y, y + k);
        scrollMatched_[y] = scrollMatched_[y] && d == 0;
        misses += d;
    }
    if (misses > 2L * (to - from + 1))
        return false;
    cost += misses;
    for (int y = p.top; y <= p.bottom; ++y)
        if (y < from || y > to)
            cost += n - (sameRow_[y] ? 0 : differ(y, y));
    // The cells the moved rows need in place, counted only until they outweigh the cost.
    long inPlace = 0;
    for (int y = from; y <= to && inPlace <= cost; ++y)
        if (!sameRow_[y])
            inPlace += differ(y, y);
    if (inPlace <= cost || (p.left >= 0 && splitsWide(next, p.top, p.bottom, left, right)))
        return false;
    s = p;
    if (p.left >= 0) {
        s.left = left;
        s.right = right;
    }
    s.gain = inPlace - cost;
    return true;
}

// A shift is worth trying where whole rows match shifted (found by their hashes). The few
// likeliest are weighed cell by cell: each row costs the cells that differ, in place or
// shifted, and the band of rows that gains most is found in one pass (maximum subarray). The
// rows that the scroll brings in must be written whole afterwards, which counts against it.
ScreenWriter::Scroll ScreenWriter::bestScroll(const ScreenBuffer& next)
{
    Scroll best;
    const int h = next.height();
    const int w = next.width();
    if (!codes_.scrollRegion || codes_.scrollForward.empty() || codes_.scrollReverse.empty() ||
        h < 3)
        return best;

    // For each changed row, the known rows that show what it needs: their distance is a shift.
    byHash_.clear();
    for (int z = 0; z < h; ++z)
        if (!stale_[z])
            byHash_.emplace_back(shownHash(z), z);
    std::sort(byHash_.begin(), byHash_.end());
    shiftRows_.assign(static_cast<std::size_t>(2 * h), 0);
    for (int y = 0; y < h; ++y) {
        if (shownHash(y) == nextHash_[y])
            continue;
        auto same =
            std::lower_bound(byHash_.begin(), byHash_.end(), std::make_pair(nextHash_[y], 0));
        for (; same != byHash_.end() && same->first == nextHash_[y]; ++same)
            if (std::abs(same->second - y) <= h - 2)
                ++shiftRows_[static_cast<std::size_t>(same->second - y + h)];
    }
    std::vector<std::pair<int, int>> counts;  // (rows matching shifted, shift)
    for (int k = -(h - 2); k <= h - 2; ++k)
        if (k != 0 && shiftRows_[static_cast<std::size_t>(k + h)] > 0)
            counts.emplace_back(shiftRows_[static_cast<std::size_t>(k + h)], k);
    std::sort(counts.begin(), counts.end(), std::greater<>());
    if (counts.size() > static_cast<std::size_t>(shiftCandidates))
        counts.resize(shiftCandidates);
    // A shift that matches far fewer rows than the best is not worth weighing.
    if (!counts.empty()) {
        const int most = counts.front().first;
        std::erase_if(counts, [most](const auto& c) { return 2 * c.first < most; });
    }

    // Cells of new row y that differ from what the terminal shows on row `from`, compared as
    // the words they are stored in, many at a time.
    auto cost = [&](int y, int from) -> long {
        if (stale_[from])
            return w;
        if (shownHash(from) == nextHash_[y])
            return 0;
        return differingCells(&next.at(0, y), &shown_.at(0, from), w);
    };
    std::vector<long> inPlace(static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        inPlace[y] = cost(y, y);

    for (const auto& [matches, k] : counts) {
        auto gain = [&, k = k](int y) { return std::pair{inPlace[y] - cost(y, y + k), 0L}; };
        auto take = [&, k = k](int runStart, int y, long run, long) {
            Scroll s;
            s.shift = k;
            s.top = k > 0 ? runStart : runStart + k;
            s.bottom = k > 0 ? y + k : y;
            long total = run - scrollOverhead;
            const int from = k > 0 ? y + 1 : s.top, to = k > 0 ? s.bottom : runStart - 1;
            for (int r = from; r <= to; ++r)
                total -= w - inPlace[r];
            if (total > best.gain) {
                best = s;
                best.gain = total;
            }
        };
        gainingBands(std::max(0, -k), std::min(h, h - k) - 1, gain, take);
    }
    return best;
}

void ScreenWriter::applyScroll(const Scroll& s, const ScreenBuffer& next)
{
    const bool narrow = s.left >= 0;
    const int left = narrow ? s.left : 0;
    const int right = narrow ? s.right : next.width() - 1;
    // New lines take the background in force: the one most blanks of those rows want, where
    // they are more than a change of colours would cost to write.
    constexpr int kFewBlanks = 8;
    if (codes_.backColorErase) {
        const int from = s.shift > 0 ? s.bottom - s.shift + 1 : s.top;
        const int to = s.shift > 0 ? s.bottom : s.top - s.shift - 1;
        // Mostly every blank there wants the same colours: then no counting is needed.
        int only = -1;  // the one attribute of the blanks so far; -2: more than one
        int most = 0;   // the blanks that want it
        for (int y = from; y <= to && only != -2; ++y)
            for (int x = left; x <= right; ++x) {
                const Cell c = next.at(x, y);
                if (!erasedBlank(c))
                    continue;
                if (static_cast<int>(c.attr) == only) {
                    ++most;
                    continue;
                }
                if (only != -1) {
                    only = -2;
                    break;
                }
                only = static_cast<int>(c.attr);
                most = 1;
            }
        if (only == -2) {
            std::array<int, 256> blanks{};
            most = 0;  // on a tie, the lower attribute
            for (int y = from; y <= to; ++y)
                for (int x = left; x <= right; ++x) {
                    const Cell c = next.at(x, y);
                    if (!erasedBlank(c))
                        continue;
                    const int count = ++blanks[c.attr];
                    if (count > most || (count == most && static_cast<int>(c.attr) < only)) {
                        most = count;
                        only = static_cast<int>(c.attr);
                    }
                }
        }
        if (only >= 0 && (style_ < 0 || most >= kFewBlanks))
            setStyle(static_cast<std::uint8_t>(only));
    }
    // The region stays set afterwards: the next scroll of the same band (the next line down)
    // needs none, and nothing else the writer sends depends on it.
    if (regionTop_ != s.top || regionBottom_ != s.bottom) {
        out_ += codes_.scrollRegion(s.top, s.bottom);
        regionTop_ = s.top;
        regionBottom_ = s.bottom;
        cursorY_ = cursorX_ = -1;
    }
    if (narrow ? marginLeft_ != left || marginRight_ != right : marginsNarrow())
        setMargins(left, right);
    if (s.shift > 0 && codes_.scrollUp) {
        out_ += codes_.scrollUp(s.shift);
    } else if (s.shift > 0) {
        moveTo(s.bottom, 0);
        for (int i = 0; i < s.shift; ++i)
            out_ += codes_.scrollForward;
    } else if (codes_.scrollDown) {
        out_ += codes_.scrollDown(-s.shift);
    } else {
        moveTo(s.top, 0);
        for (int i = 0; i < -s.shift; ++i)
            out_ += codes_.scrollReverse;
    }

    // The same move on what we know of the screen; rows brought in are unknown (they take
    // whatever background the terminal fills new lines with).
    // Between narrower margins only their columns move (no row of the band is unknown then).
    auto copyRow = [&](int to, int from) {
        std::copy(&shown_.at(left, from), &shown_.at(right, from) + 1, &shown_.at(left, to));
        stale_[to] = stale_[from];
        shownHash_[to] = shownHash_[from];
        hashed_[to] = hashed_[from];
    };
    // With background colour erase and a plain style in force, they are known blanks.
    const bool blanks = codes_.backColorErase && style_ >= 0 &&
                        codes_.styles[static_cast<std::size_t>(style_)].flags == 0;
    auto broughtIn = [&](int y) {
        if (!blanks && narrow) {
            std::fill(&shown_.at(left, y), &shown_.at(right, y) + 1, kUnknownCell);
            return;
        }
        stale_[y] = !blanks;
        hashed_[y] = 0;
        if (blanks)
            for (int x = left; x <= right; ++x)
                shown_.at(x, y) = Cell{' ', static_cast<std::uint8_t>(style_)};
    };
    if (s.shift > 0) {
        for (int y = s.top; y <= s.bottom - s.shift; ++y)
            copyRow(y, y + s.shift);
        for (int y = s.bottom - s.shift + 1; y <= s.bottom; ++y)
            broughtIn(y);
    } else {
        const int m = -s.shift;
        for (int y = s.bottom; y >= s.top + m; --y)
            copyRow(y, y - m);
        for (int y = s.top; y < s.top + m; ++y)
            broughtIn(y);
    }
    // Between margins the rows mix cells that moved with cells that stayed: hashed when next
    // asked for.
    if (narrow)
        std::fill(hashed_.begin() + s.top, hashed_.begin() + s.bottom + 1, 0);
}

// The scroll on the terminal and on what the writer knows of it. The rows moved are compared
// again, and beyond the box where cells outside it moved too, but for those that repeatScroll
// found to match (`matched`).
void ScreenWriter::scrollRows(const Scroll& s, const ScreenBuffer& next, bool matched)
{
    applyScroll(s, next);
    const bool keepsBox = s.left >= boxLeft_ && s.right < boxRight_;
    for (int y = s.top; y <= s.bottom; ++y) {
        sameRow_[y] = matched && scrollMatched_[y];
        inBox_[y] = inBox_[y] && keepsBox;
    }
}

// Rows up from the region or below it stop at its top margin, rows down from the region or
// above it at its bottom margin.
bool ScreenWriter::crossesNoMargin(int fromY, int toY) const
{
    if (regionTop_ < 0)
        return false;
    if (toY < fromY)
        return fromY < regionTop_ || toY >= regionTop_;
    return fromY > regionBottom_ || toY <= regionBottom_;
}

// The shortest way there: the absolute move, or from where the cursor is, rows up or down and
// then a column (column 0, a few columns left, some right, or the column itself). `absolute`
// (when given) tells whether the absolute move was the shortest.
std::string ScreenWriter::moveBytes(int y, int x, bool* absolute) const
{
    std::string best = codes_.moveTo(y, x);
    if (absolute)
        *absolute = true;
    if (cursorY_ < 0 || cursorX_ < 0)
        return best;
    auto consider = [&](const std::string& vertical, const std::string& across) {
        if (vertical.size() + across.size() < best.size()) {
            best = vertical + across;
            if (absolute)
                *absolute = false;
        }
    };
    if (!relativeMoves_) {
        if (y == cursorY_ && codes_.moveToColumn)
            consider("", codes_.moveToColumn(x));
        return best;
    }
    std::string vertical;
    if (y != cursorY_) {
        const auto& step = y < cursorY_ ? codes_.cursorUp : codes_.cursorDown;
        if (!step || !crossesNoMargin(cursorY_, y))
            return best;
        vertical = step(std::abs(y - cursorY_));
        // A line feed on the region's bottom row would scroll it.
        if (y == cursorY_ + 1 && !codes_.cursorDownOne.empty() && cursorY_ != regionBottom_ &&
            codes_.cursorDownOne.size() < vertical.size())
            vertical = codes_.cursorDownOne;
        // A reverse index is a row up in two bytes, but on the region's top row it scrolls.
        if (y == cursorY_ - 1 && !codes_.scrollReverse.empty() && cursorY_ != regionTop_ &&
            codes_.scrollReverse.size() < vertical.size())
            vertical = codes_.scrollReverse;
        if (vertical.size() >= best.size())
            return best;
    }
    if (x == cursorX_)
        consider(vertical, "");
    // Between narrower margins, steps across stop at them and a carriage return goes to the
    // left one: only the moves that need neither. Right of them, steps go as without them.
    const bool across = !marginsNarrow() ||
                        (cursorX_ >= marginLeft_ && cursorX_ <= marginRight_ && x >= marginLeft_ &&
                         x <= marginRight_) ||
                        (cursorX_ > marginRight_ && x > marginRight_);
    if (x == 0 && !codes_.carriageReturn.empty() && !marginsNarrow())
        consider(vertical, codes_.carriageReturn);
    if (across && x < cursorX_ && !codes_.cursorLeft.empty() && cursorX_ - x <= 4) {
        std::string left;
        for (int i = x; i < cursorX_; ++i)
            left += codes_.cursorLeft;
        consider(vertical, left);
    }
    if (across && x > cursorX_ && codes_.cursorRight)
        consider(vertical, codes_.cursorRight(x - cursorX_));
    if (codes_.moveToColumn)
        consider(vertical, codes_.moveToColumn(x));
    return best;
}

std::size_t ScreenWriter::moveCost(int y, int x) const
{
    if (cursorY_ == y && cursorX_ == x)
        return 0;
    return moveBytes(y, x).size();
}

void ScreenWriter::moveTo(int y, int x)
{
    if (cursorY_ == y && cursorX_ == x)
        return;
    bool absolute = false;
    out_ += moveBytes(y, x, &absolute);
    // Only the absolute move makes the cursor's place certain again.
    relativeMoves_ = relativeMoves_ || absolute;
    cursorY_ = y;
    cursorX_ = x;
}

// Consecutive SGR sequences (ESC [ params m) go out as one, their parameters joined: every
// terminal that reads SGR takes a list of them.
void ScreenWriter::appendSgr(std::string_view code)
{
    const std::size_t csi = code.rfind("\x1b[");
    const bool sgr = csi != std::string_view::npos && code.size() > csi + 2 && code.back() == 'm' &&
                     code.find_first_not_of("0123456789;", csi + 2) == code.size() - 1;
    if (!sgr) {
        out_ += code;
        return;
    }
    std::string_view params = code.substr(csi + 2, code.size() - csi - 3);
    if (csi == 0 && sgrEnd_ == out_.size()) {
        out_.pop_back();  // the 'm'
        if (out_.back() == '[')
            out_ += '0';  // an empty list means 0, which must be said before others
        out_ += ';';
        out_ += params.empty() ? std::string_view("0") : params;
        out_ += 'm';
    } else {
        out_ += code;
    }
    sgrEnd_ = out_.size();
}

void ScreenWriter::setStyle(std::uint8_t attr)
{
    if (style_ == attr)
        return;
    const TerminalCodes::Style& s = codes_.styles[attr];
    auto fg = [&] {
        if (s.fgColour >= 0)
            appendSgr(codes_.fgCodes[static_cast<std::size_t>(s.fgColour)]);
    };
    auto bg = [&] {
        if (s.bgColour >= 0)
            appendSgr(codes_.bgCodes[static_cast<std::size_t>(s.bgColour)]);
    };
    if (style_ >= 0 && codes_.styles[static_cast<std::size_t>(style_)].flags == s.flags) {
        const TerminalCodes::Style& was = codes_.styles[static_cast<std::size_t>(style_)];
        if (was.fgColour != s.fgColour)
            fg();
        if (was.bgColour != s.bgColour)
            bg();
    } else {
        // A full style starts from the reset state, which may also leave the alternate set.
        if (alt_)
            out_ += codes_.altOff;
        alt_ = false;
        appendSgr(codes_.attrReset);
        for (std::size_t i = 0; i < codes_.flagCodes.size(); ++i)
            if (s.flags & (1u << i))
                appendSgr(codes_.flagCodes[i]);
        fg();
        bg();
    }
    style_ = attr;
}

std::string_view ScreenWriter::glyphBytes(Glyph g)
{
    if (g < kGlyphUnicode)
        return codes_.glyphs[g].view();
    unicodeBytes_.clear();
    if (!codes_.unicode)
        unicodeBytes_.push_back('?');
    else
        appendGlyphUtf8(unicodeBytes_, g);
    return unicodeBytes_;
}

bool ScreenWriter::continuesRun(Cell c, int y, int x) const
{
    const Glyph g = c.ch;
    return y == cursorY_ && x == cursorX_ && static_cast<int>(c.attr) == style_ &&
           g < kGlyphUnicode && codes_.glyphAlt[g] == alt_ && x + 1 < shown_.width() &&
           (!marginsNarrow() || (x >= marginLeft_ && x < marginRight_) || pastMargins(x));
}

// From (y, x), which continuesRun: the cells that go on in the same style and character
// set, up to a gap of cells the terminal shows already, `last`, where the run would wait to
// wrap, or two blanks alike (which eraseBlanks may take). Returns the column after them.
int ScreenWriter::putRun(const ScreenBuffer& next, int y, int x, int last, bool stale, int only)
{
    const int edge = !marginsNarrow() || pastMargins(x) ? shown_.width() - 1 : marginRight_;
    const int stop = std::min(last, edge);
    const auto attr = static_cast<std::uint32_t>(style_);
    const Cell* from = &next.at(0, y);
    Cell* to = &shown_.at(0, y);
    const int start = x;
    // Gathered here and appended at once: a string's append per cell costs more than the cell.
    char bytes[256];
    std::size_t n = 0;
    for (; x < stop; ++x) {
        const Cell c = from[x];
        if (c.attr != attr || c.ch >= kGlyphUnicode || codes_.glyphAlt[c.ch] != alt_ ||
            (only >= 0 && static_cast<int>(c.attr) != only))
            break;
        const TerminalCodes::GlyphText& t = codes_.glyphs[c.ch];
        if (!stale && c == to[x]) {
            // A cell shown already, between cells to write: rewritten where no move past it
            // can be shorter (the space between two words).
            if (t.size > shortestMove_ || x + 1 >= stop || from[x + 1] == to[x + 1] ||
                (only >= 0 && static_cast<int>(from[x + 1].attr) != only))
                break;
        } else if (c.ch == ' ' && x + 1 < last && from[x + 1] == c) {
            break;
        }
        if (n + sizeof t.bytes > sizeof bytes) {
            out_.append(bytes, n);
            n = 0;
        }
        std::memcpy(bytes + n, t.bytes, sizeof t.bytes);
        n += t.size;
        to[x] = c;
    }
    out_.append(bytes, n);
    cursorX_ += x - start;
    return x;
}

void ScreenWriter::putInRun(Cell c, int y, int x)
{
    const TerminalCodes::GlyphText& t = codes_.glyphs[c.ch];
    if (t.size == 1)
        out_.push_back(t.bytes[0]);
    else
        out_.append(t.bytes, t.size);
    shown_.at(x, y) = c;
    ++cursorX_;
}

void ScreenWriter::putCell(Cell c, int y, int x)
{
    const Glyph g = c.ch;
    // Most cells continue a run.
    if (continuesRun(c, y, x)) {
        putInRun(c, y, x);
        return;
    }
    // The right half of a wide character came with its left half (the screen pairs them, see
    // ScreenBuffer::settleWide): nothing is sent for it.
    if (g == kWideRight && codes_.unicode) {
        shown_.at(x, y) = c;
        return;
    }
    const int cells = codes_.unicode && isWide(g) ? 2 : 1;
    fitMargins(x, x + cells - 1);
    moveTo(y, x);
    setStyle(static_cast<std::uint8_t>(c.attr));
    if (glyphAlt(g) != alt_) {
        alt_ = glyphAlt(g);
        out_ += alt_ ? codes_.altOn : codes_.altOff;
    }
    out_ += glyphBytes(g);
    if (g >= kGlyphUnicode)
        relativeMoves_ = false;
    shown_.at(x, y) = c;
    // After the last column (or the right margin) the terminal waits to wrap: its position is
    // not to be trusted.
    if (x + cells >= shown_.width() || (marginsNarrow() && x + cells - 1 == marginRight_))
        cursorY_ = cursorX_ = -1;
    else
        cursorX_ += cells;
}

// A run of blanks from (y, x) on, erased where that is shorter than writing them, the move
// past them included (the erasing leaves the cursor where it was). Returns the cells erased.
template <class Differs>
int ScreenWriter::eraseBlanks(const ScreenBuffer& next, int y, int x, int last,
                              const Differs& differs)
{
    const Cell c = next.at(x, y);
    if (!erasedBlank(c) || !codes_.eraseChars || !codes_.backColorErase)
        return 0;
    int same = 0;
    const int end = !marginsNarrow() || x > marginRight_ ? last
                    : x < marginLeft_                    ? std::min(last, marginLeft_)
                                                         : std::min(last, marginRight_ + 1);
    // The run goes on over cells that already show the blank: erasing them again costs
    // nothing, and saves breaking the run up.
    while (x + same < end && next.at(x + same, y) == c)
        ++same;
    while (same > 0 && !differs(x + same - 1))
        --same;
    if (same < 2)
        return 0;
    fitMargins(x, x);
    moveTo(y, x);
    const std::string erase = codes_.eraseChars(same);
    if (erase.size() + shortestMove_ >= static_cast<std::size_t>(same) ||
        erase.size() + moveCost(y, x + same) >= static_cast<std::size_t>(same))
        return 0;
    setStyle(static_cast<std::uint8_t>(c.attr));
    out_ += erase;
    for (int i = 0; i < same; ++i)
        shown_.at(x + i, y) = c;
    return same;
}

void ScreenWriter::writeRow(const ScreenBuffer& next, int y, int only)
{
    const int w = next.width();
    const bool stale = stale_[y];
    const bool bottomRight = codes_.avoidLastCell && y == next.height() - 1;
    // Past the last changed column nothing is written: a gap that reaches it ends the row. A
    // wide character there goes with its right half, which may be unchanged.
    int lastChanged = changed_[y].last;
    if (codes_.unicode && lastChanged >= 0 && isWide(next.at(lastChanged, y).ch))
        ++lastChanged;
    const int last = std::min(bottomRight ? w - 1 : w, lastChanged + 1);
    auto differs = [&](int x) {
        const Cell& c = next.at(x, y);
        return (stale || !(c == shown_.at(x, y))) && (only < 0 || static_cast<int>(c.attr) == only);
    };
    int x = std::max(changed_[y].first, 0);
    while (x < last) {
        if (!differs(x)) {
            ++x;
            continue;
        }
        // Write the changed run; carry on over a short unchanged gap when rewriting it in the
        // style in force is cheaper than moving past it.
        for (;;) {
            while (x < last && differs(x)) {
                // Cells that continue the run go out together, without the rest of putCell; a
                // blank is left to the erasing of runs of blanks below.
                const Cell first = next.at(x, y);
                const bool blanks = first.ch == ' ' && x + 1 < last && next.at(x + 1, y) == first;
                if (!blanks && continuesRun(first, y, x)) {
                    x = putRun(next, y, x, last, stale, only);
                    continue;
                }
                Cell c = next.at(x, y);
                const bool wide = codes_.unicode && isWide(c.ch);
                // A wide character whose right half would be the cell never written shows
                // as a blank.
                if (wide && x + 1 >= last)
                    c.ch = ' ';
                if (!wide) {
                    const int erased = eraseBlanks(next, y, x, last, differs);
                    if (erased > 0) {
                        x += erased;
                        continue;
                    }
                }
                putCell(c, y, x);
                ++x;
                if (wide && x < last) {
                    shown_.at(x, y) = next.at(x, y);
                    ++x;
                }
            }
            int gapEnd = x;
            std::size_t gapBytes = 0;
            bool sameStyle = true;
            while (gapEnd < last && !differs(gapEnd)) {
                const Cell& c = next.at(gapEnd, y);
                sameStyle = sameStyle && c.attr == style_ && glyphAlt(c.ch) == alt_;
                gapBytes += glyphBytes(c.ch).size();
                ++gapEnd;
            }
            if (gapEnd >= last || !sameStyle || cursorX_ != x ||
                (gapBytes > shortestMove_ && gapBytes > moveCost(y, gapEnd)))
                break;
            for (; x < gapEnd; ++x)
                putCell(next.at(x, y), y, x);
        }
    }
    if (only >= 0)
        return;  // changes in other styles remain: the bounds still hold
    stale_[y] = false;
    changed_[y] = bottomRight && !(next.at(w - 1, y) == shown_.at(w - 1, y)) ? Changed{w - 1, w - 1}
                                                                             : Changed{};
}

void ScreenWriter::findChanges(const ScreenBuffer& next)
{
    const int w = next.width(), h = next.height();
    changed_.resize(static_cast<std::size_t>(h));
    changedRows_ = 0;
    for (int y = 0; y < h; ++y) {
        Changed& c = changed_[y];
        if (stale_[y]) {
            c = {0, w - 1};
            ++changedRows_;
            continue;
        }
        c = {};
        if (sameRow_[y])
            continue;
        const Cell* a = &next.at(0, y);
        const Cell* b = &shown_.at(0, y);
        const int end = inBox_[y] ? boxRight_ : w;
        int lo = inBox_[y] ? boxLeft_ : 0;
        // A row that now shows what it should is found in one comparison; hashes, where
        // known, tell most rows that do not.
        const bool differs = nextHashed_ && hashed_[y] && shownHash_[y] != nextHash_[y];
        if (!differs && cellsEqual(next, y, lo, end - lo))
            continue;
        int hi = end - 1;
        while (lo < end && a[lo] == b[lo])
            ++lo;
        while (hi > lo && a[hi] == b[hi])
            --hi;
        if (lo < end) {
            c = {lo, hi};
            ++changedRows_;
        }
    }
}

void ScreenWriter::writeRowHashed(const ScreenBuffer& next, int y)
{
    writeRow(next, y);
    // The bottom-right cell may have been left out: that row is hashed as it stands, when
    // asked for.
    const bool whole = !(codes_.avoidLastCell && y == next.height() - 1);
    hashed_[y] = whole && nextHashed_;
    if (hashed_[y])
        shownHash_[y] = nextHash_[y];
}

// Rows whose changes are all in the style in force go before the first row with changes in
// another style: a list's bar moving from row to row, or the
// digits of its titles changing under the bar, then take one change of style instead of two.
void ScreenWriter::writeInForce(const ScreenBuffer& next)
{
    if (style_ < 0 || changedRows_ < 2)
        return;
    const int h = next.height();
    // -1: nothing to write; 0: changes in other styles; 1: all in the style in force.
    auto inForce = [&](int y) {
        if (rowShown(y))
            return -1;
        if (stale_[y])
            return 0;
        int any = -1;
        for (int x = changed_[y].first; x <= changed_[y].last; ++x) {
            const Cell& c = next.at(x, y);
            if (c == shown_.at(x, y))
                continue;
            if (c.attr != static_cast<std::uint32_t>(style_))
                return 0;
            any = 1;
        }
        return any;
    };
    int other = -1;  // the first row with changes in another style
    for (int y = 0; y < h && other < 0; ++y)
        if (inForce(y) == 0)
            other = y;
    if (other < 0)
        return;
    for (int y = other + 1; y < h; ++y)
        if (inForce(y) == 1)
            writeRowHashed(next, y);
}

// A box opened over a window changes, on each of its rows, the window's frame column, the
// box's own cells and its shadow, each in colours of its own. Row by row, every row would
// switch colours there and back; a column of short runs (one or two cells in colours that
// differ from the changed cells around them in the row, on at least kStripRows rows one below
// the other) goes first, top to bottom, in one style.
void ScreenWriter::writeStrips(const ScreenBuffer& next)
{
    constexpr int kStripRows = 3;
    constexpr int kStripWidth = 2;
    const int w = next.width(), h = next.height();
    if (!codes_.cursorDown || changedRows_ < kStripRows)
        return;
    // The candidates, row by row: runs of changed cells in one style, short and plain, whose
    // nearest changed neighbours in the row are in other styles.
    strips_.clear();
    for (int y = 0; y < h; ++y) {
        if (stale_[y] || rowShown(y))
            continue;
        auto differs = [&](int x) { return !(next.at(x, y) == shown_.at(x, y)); };
        int before = -1;  // the style of the nearest changed cell to the left; -1: none
        const int end = changed_[y].last + 1;  // no change from here on
        for (int x = changed_[y].first; x < end;) {
            if (!differs(x)) {
                ++x;
                continue;
            }
            const std::uint8_t attr = static_cast<std::uint8_t>(next.at(x, y).attr);
            const int from = x;
            bool plain = true;
            for (; x < w && differs(x) && next.at(x, y).attr == attr; ++x)
                plain = plain && next.at(x, y).ch < kGlyphUnicode;
            int after = x;
            while (after < end && !differs(after))
                ++after;
            if (after == end)
                after = w;
            const bool lastCell = codes_.avoidLastCell && y == h - 1 && x == w;
            if (plain && x - from <= kStripWidth && before != attr && !lastCell &&
                (after == w || next.at(after, y).attr != attr))
                strips_.push_back({from, y, x - from, attr});
            before = attr;
        }
    }
    if (strips_.size() < static_cast<std::size_t>(kStripRows))
        return;
    std::stable_sort(strips_.begin(), strips_.end(),
                     [](const Strip& a, const Strip& b) { return a.x < b.x; });
    for (std::size_t i = 0; i < strips_.size();) {
        std::size_t j = i + 1;
        while (j < strips_.size() && strips_[j].x == strips_[i].x &&
               strips_[j].width == strips_[i].width && strips_[j].attr == strips_[i].attr &&
               strips_[j].y == strips_[j - 1].y + 1)
            ++j;
        if (j - i >= static_cast<std::size_t>(kStripRows))
            for (std::size_t k = i; k < j; ++k)
                for (int c = 0; c < strips_[k].width; ++c)
                    putCell(next.at(strips_[k].x + c, strips_[k].y), strips_[k].y,
                            strips_[k].x + c);
        i = j;
    }
}

void ScreenWriter::writeRowsLeft(const ScreenBuffer& next)
{
    for (int y = 0; y < next.height(); ++y)
        if (!rowShown(y))
            writeRowHashed(next, y);
}

void ScreenWriter::writeInRowOrder(const ScreenBuffer& next)
{
    writeInForce(next);
    writeStrips(next);
    writeRowsLeft(next);
}

void ScreenWriter::writeByStyle(const ScreenBuffer& next)
{
    for (std::uint8_t attr : trialStyles_)
        for (int y = 0; y < next.height(); ++y)
            if (!rowShown(y))
                writeRow(next, y, attr);
    // Every changed cell is right by now: this settles each row's bounds and hash.
    writeRowsLeft(next);
}

void ScreenWriter::takeSnapshot(Snapshot& s)
{
    s.outSize = out_.size();
    s.sgrEnd = sgrEnd_;
    s.cursorY = cursorY_;
    s.cursorX = cursorX_;
    s.style = style_;
    s.alt = alt_;
    s.relativeMoves = relativeMoves_;
    s.marginLeft = marginLeft_;
    s.marginRight = marginRight_;
    s.regionTop = regionTop_;
    s.regionBottom = regionBottom_;
    s.changed = changed_;
    s.hashed = hashed_;
    s.sameRow = sameRow_;
    s.inBox = inBox_;
    s.lastStyles = lastStyles_;
    s.firstStyles = trialFirst_;
    s.hash = shownHash_;
    s.spans.clear();
    s.cells.clear();
}

void ScreenWriter::keepSpan(Snapshot& s, int y, int from, int count)
{
    s.spans.push_back({y, from, count});
    s.cells.insert(s.cells.end(), &shown_.at(from, y), &shown_.at(from, y) + count);
}

void ScreenWriter::restoreSnapshot(const Snapshot& s)
{
    out_.resize(s.outSize);
    sgrEnd_ = s.sgrEnd;
    cursorY_ = s.cursorY;
    cursorX_ = s.cursorX;
    style_ = s.style;
    alt_ = s.alt;
    relativeMoves_ = s.relativeMoves;
    marginLeft_ = s.marginLeft;
    marginRight_ = s.marginRight;
    regionTop_ = s.regionTop;
    regionBottom_ = s.regionBottom;
    changed_ = s.changed;
    hashed_ = s.hashed;
    sameRow_ = s.sameRow;
    inBox_ = s.inBox;
    lastStyles_ = s.lastStyles;
    trialFirst_ = s.firstStyles;
    shownHash_ = s.hash;
    const Cell* saved = s.cells.data();
    for (const Snapshot::Span& span : s.spans) {
        std::copy_n(saved, span.count, &shown_.at(span.from, span.y));
        saved += span.count;
    }
}

int ScreenWriter::changedCells(int limit) const
{
    int cells = 0;
    for (std::size_t y = 0; y < changed_.size(); ++y) {
        if (rowShown(static_cast<int>(y)))
            continue;
        if (stale_[y])
            return -1;
        cells += changed_[y].last - changed_[y].first + 1;
        if (cells > limit)
            return -1;
    }
    return cells;
}

void ScreenWriter::writeChanges(const ScreenBuffer& next)
{
    if (!writeShorterOrder(next))
        writeInRowOrder(next);
}

// A list whose titles differ only in a few columns (their numbers) changes one or two cells
// on every row when it scrolls, and whole rows do not match shifted. The columns may: those
// whose cells match one row away more often than in place, over the rows that changed, can
// scroll between margins, and then only the row brought in needs them. Weighed here in cells,
// as bestScroll does; writeTryingScroll lets the bytes decide.
bool ScreenWriter::bandScroll(const ScreenBuffer& next, Scroll& best)
{
    // Where rows change in more cells than this on the whole, the moves between them count
    // for little beside the cells.
    constexpr long kFewPerRow = 4;
    if (!codes_.leftRightMargins || !codes_.scrollUp || !codes_.scrollDown ||
        !codes_.scrollRegion || !codes_.backColorErase || changedRows_ < 3 ||
        changedCells(kTrialCells) < 0)
        return false;
    const int h = next.height(), w = next.width();
    int top = -1, bottom = -1, lo = w, hi = -1;
    long differing = 0;
    for (int y = 0; y < h; ++y) {
        if (rowShown(y))
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        const int from = changed_[y].first, count = changed_[y].last - from + 1;
        lo = std::min(lo, from);
        hi = std::max(hi, changed_[y].last);
        differing += differingCells(&next.at(from, y), &shown_.at(from, y), count);
        if (differing > kFewPerRow * changedRows_)
            return false;
    }
    // A row the terminal may show otherwise is a changed row: from here on every row is known.
    if (bottom - top < 2)
        return false;
    best.gain = 0;
    for (const int k : {1, -1}) {
        // The columns that match shifted more often than in place, and those beside them that
        // change as much either way (a digit that changes on one row only).
        bandColumns_.clear();
        int left = -1, right = -1;
        for (int x = lo; x <= hi + 1 && x < w; ++x) {
            int inPlace = 0, shifted = 0;
            for (int y = top; y <= bottom; ++y) {
                const Cell c = next.at(x, y);
                inPlace += !(c == shown_.at(x, y));
                if (y + k >= top && y + k <= bottom)
                    shifted += !(c == shown_.at(x, y + k));
            }
            bandColumns_.push_back({inPlace, shifted});
            if (shifted < inPlace) {
                left = left < 0 ? x : left;
                right = x;
            }
        }
        if (left < 0)
            continue;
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
        // The last scroll's margins, where they hold these columns and a few more: setting
        // margins again costs more than the cells.
        const Scroll& p = lastScroll_;
        if (p.left >= 0 && p.shift == k && p.left <= left && p.right >= right &&
            (p.right - p.left) - (right - left) <= 2) {
            left = p.left;
            right = p.right;
        }
        const int n = right - left + 1;
        auto differ = [&](int y, int from) {
            return differingCells(&next.at(left, y), &shown_.at(left, from), n);
        };
        // The band that gains most, as in bestScroll: new rows runStart..y come from rows k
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
                !splitsWide(next, s.top, s.bottom, left, right))
                best = s;
        };
        gainingBands(std::max(top, -k), std::min(bottom, h - 1 - k), gain, take);
    }
    return best.gain > 0;
}

// The update goes out without the scroll and with it, and the shorter stays. The margins and
// the region it sets count only once: the next key mostly scrolls the same band again.
void ScreenWriter::writeTryingScroll(const ScreenBuffer& next, const Scroll& s)
{
    const int w = next.width(), h = next.height();
    takeSnapshot(band_);
    for (int y = 0; y < h; ++y) {
        const bool inBand = y >= s.top && y <= s.bottom;
        int from = inBand ? s.left : w, to = inBand ? s.right + 1 : 0;
        if (!rowShown(y)) {
            from = std::min(from, changed_[y].first);
            to = std::max(to, std::min(changed_[y].last + 2, w));
        }
        if (from < to)
            keepSpan(band_, y, from, to - from);
    }
    writeChanges(next);
    const std::size_t plain = out_.size() - band_.outSize;
    restoreSnapshot(band_);

    std::size_t setting = 0;
    if (regionTop_ != s.top || regionBottom_ != s.bottom)
        setting += codes_.scrollRegion(s.top, s.bottom).size();
    if (marginLeft_ != s.left || marginRight_ != s.right)
        setting += codes_.leftRightMargins(s.left, s.right).size();
    scrollRows(s, next, false);
    findChanges(next);
    writeChanges(next);
    if (out_.size() - band_.outSize < plain + setting) {
        lastScroll_ = s;
        return;
    }
    restoreSnapshot(band_);
    lastScroll_ = Scroll{};
    writeChanges(next);
}

// Row by row, changes in several styles switch colours back and forth on every row: a list's
// titles whose digits change beside its bar and a scroll bar's thumb. A small update with
// changes in a few styles is also written style by style (the style in force first, the
// others in each order), and the cheapest of these and the row by row writing goes out.
bool ScreenWriter::writeShorterOrder(const ScreenBuffer& next)
{
    constexpr int kMaxStyles = 6;
    constexpr std::size_t kPermutedStyles = 3;
    constexpr int kFewCells = 128;
    constexpr std::size_t kSwitchGuess = 10;  // colours and a move in bytes, roughly
    const int w = next.width(), h = next.height();
    // The styles of the last update that were weighed: what changed then mostly changes again.
    lastStyles_.swap(trialFirst_);
    trialFirst_.clear();
    if (changedRows_ < 2 || !codes_.cursorDown)
        return false;
    const int cells = changedCells(kTrialCells);
    if (cells < 0)
        return false;
    trialStyles_.clear();
    bool inForce = false;
    std::size_t switches = 0;  // changes of style, written row by row
    int last = style_;
    for (int y = 0; y < h; ++y) {
        if (rowShown(y))
            continue;
        for (int x = changed_[y].first; x <= changed_[y].last; ++x) {
            const Cell& c = next.at(x, y);
            if (c == shown_.at(x, y))
                continue;
            const std::uint8_t attr = static_cast<std::uint8_t>(c.attr);
            switches += attr != last;
            last = attr;
            if (std::find(trialStyles_.begin(), trialStyles_.end(), attr) != trialStyles_.end())
                continue;
            if (static_cast<int>(trialStyles_.size()) == kMaxStyles)
                return false;
            trialStyles_.push_back(attr);
            inForce = inForce || attr == style_;
        }
    }
    // The style in force first; after it the others in each order when they are few (where
    // the cursor ends up decides the moves), else in the order they first appear.
    if (inForce) {
        const auto found = std::find(trialStyles_.begin(), trialStyles_.end(), style_);
        std::rotate(trialStyles_.begin(), found, found + 1);
    }
    trialFirst_ = trialStyles_;
    // Where each style's changes come one after the other row by row, the orders differ only
    // in the moves between them and in where the writing ends, which counts only on small
    // updates.
    if (trialStyles_.size() < 2 || (switches <= trialStyles_.size() && cells > kFewCells))
        return false;
    const std::size_t fixed = inForce ? 1 : 0;
    const std::size_t others = trialStyles_.size() - fixed;
    trialOrder_.resize(others);
    for (std::size_t i = 0; i < others; ++i)
        trialOrder_[i] = static_cast<std::uint8_t>(i);

    // Writing a row stays within its changed columns, but for the right half of a wide
    // character just past them.
    takeSnapshot(trial_);
    for (int y = 0; y < h; ++y)
        if (!rowShown(y))
            keepSpan(trial_, y, changed_[y].first,
                     std::min(changed_[y].last + 2, w) - changed_[y].first);
    const std::size_t startSize = out_.size();
    // An order that ends in a style the last update did not change leaves the next update a
    // change of style and, mostly, an absolute move (a scroll bar's thumb off to the side).
    auto cost = [&] {
        const bool recurring =
            std::find(lastStyles_.begin(), lastStyles_.end(), style_) != lastStyles_.end();
        return out_.size() - startSize + (recurring ? 0 : kSwitchGuess);
    };
    std::size_t lowest = std::numeric_limits<std::size_t>::max();
    do {
        for (std::size_t i = 0; i < others; ++i)
            trialStyles_[fixed + i] = trialFirst_[fixed + trialOrder_[i]];
        writeByStyle(next);
        if (const std::size_t c = cost(); c < lowest) {
            lowest = c;
            trialBest_ = trialStyles_;
        }
        restoreSnapshot(trial_);
    } while (others <= kPermutedStyles &&
             std::next_permutation(trialOrder_.begin(), trialOrder_.end()));
    writeInRowOrder(next);
    if (cost() <= lowest)
        return true;
    restoreSnapshot(trial_);
    trialStyles_ = trialBest_;
    writeByStyle(next);
    return true;
}

const std::string& ScreenWriter::update(const ScreenBuffer& next, bool placeCursor, int cursorX,
                                        int cursorY, Area changed)
{
    out_.clear();
    sgrEnd_ = std::string::npos;
    const int h = next.height();
    if (!valid_ || shown_.width() != next.width() || shown_.height() != h) {
        shown_.resize(next.width(), h);
        stale_.assign(static_cast<std::size_t>(h), 1);
        shownHash_.assign(static_cast<std::size_t>(h), 0);
        hashed_.assign(static_cast<std::size_t>(h), 0);
        lastScroll_ = Scroll{};
        if (alt_)
            out_ += codes_.altOff;
        alt_ = false;
        out_ += codes_.resetStyle;
        // Whatever region the terminal had (another program's, or ours before a resize), the
        // whole screen is the region from here on.
        if (codes_.scrollRegion)
            out_ += codes_.scrollRegion(0, h - 1);
        if (codes_.leftRightMargins)
            out_ += codes_.marginsReset;
        marginLeft_ = marginRight_ = -1;
        regionTop_ = codes_.scrollRegion ? 0 : -1;
        regionBottom_ = codes_.scrollRegion ? h - 1 : -1;
        out_ += codes_.clearScreen;
        style_ = -1;
        cursorY_ = cursorX_ = -1;
        valid_ = true;
    }
    nextHash_.resize(static_cast<std::size_t>(h));
    sameRow_.resize(static_cast<std::size_t>(h));
    // After the last update every row it wrote shows that buffer's, but for a bottom-right cell
    // left out: outside `changed`, nothing need be compared.
    const bool sameBuffer = lastNext_ == &next;
    lastNext_ = &next;
    inBox_.assign(static_cast<std::size_t>(h), 0);
    boxLeft_ = std::clamp(changed.left, 0, next.width());
    boxRight_ = std::clamp(changed.right, boxLeft_, next.width());
    for (int y = 0; y < h; ++y) {
        sameRow_[y] = 0;
        if (stale_[y])
            continue;
        if (!sameBuffer || (codes_.avoidLastCell && y == h - 1)) {
            sameRow_[y] = cellsEqual(next, y, 0, next.width());
        } else if (!changed.holdsRow(y)) {
            sameRow_[y] = 1;
        } else {
            inBox_[y] = 1;
            sameRow_[y] = cellsEqual(next, y, boxLeft_, boxRight_ - boxLeft_);
        }
    }
    Scroll s;
    const bool repeated = repeatScroll(next, s);
    nextHashed_ = !repeated;
    if (nextHashed_) {
        // A row the terminal shows as it stands keeps its hash: a comparison is cheaper.
        for (int y = 0; y < h; ++y)
            nextHash_[y] = sameRow_[y] ? shownHash(y) : rowHash(next, y);
        s = bestScroll(next);
    }
    // A scroll of whole rows (found, or repeated) may keep to fewer columns.
    if (s.gain > 0 && s.left < 0)
        marginsFor(s, next);
    if (s.gain > 0) {
        lastScroll_ = s;
        scrollRows(s, next, repeated);
    }

    findChanges(next);
    Scroll band;
    if (s.gain <= 0 && bandScroll(next, band)) {
        writeTryingScroll(next, band);
    } else {
        if (s.gain <= 0)
            lastScroll_ = Scroll{};
        writeChanges(next);
    }
    if (placeCursor && cursorY >= 0 && cursorY < h && cursorX >= 0 && cursorX < next.width()) {
        moveTo(cursorY, cursorX);
        // A shown cursor is where the user types: the next update most likely writes there,
        // in the colours of that cell.
        setStyle(next.at(cursorX, cursorY).attr);
    }
    return out_;
}

}  // namespace platform
