// The order in which the screen writer writes an update's changes: row by row (rows all in
// the style in force first, then columns of short strips), style by style, with a scroll
// between margins or without, the cheapest of the ways tried kept.

#include <algorithm>
#include <limits>

#include "platform/screen_writer.h"

namespace platform {

void ScreenWriter::takeSnapshot(Snapshot& s)
{
    s.outSize = term_.bytes().size();
    s.term = term_.state();
    s.rows = shown_.rows();
    s.changes = changes_;
    s.lastStyles = lastStyles_;
    s.firstStyles = trialFirst_;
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
    term_.bytes().resize(s.outSize);
    term_.state() = s.term;
    shown_.restoreRows(s.rows);
    changes_ = s.changes;
    lastStyles_ = s.lastStyles;
    trialFirst_ = s.firstStyles;
    const Cell* saved = s.cells.data();
    for (const Snapshot::Span& span : s.spans) {
        std::copy_n(saved, span.count, &shown_.at(span.from, span.y));
        saved += span.count;
    }
}

template <class Write>
void ScreenWriter::keepCheapest(Snapshot& s, int ways, bool lastNeedsLess, const Write& write)
{
    std::size_t lowest = std::numeric_limits<std::size_t>::max();
    int best = -1;
    for (int i = 0; i + 1 < ways; ++i) {
        if (const std::size_t c = write(i); c < lowest) {
            lowest = c;
            best = i;
        }
        restoreSnapshot(s);
    }
    const std::size_t c = write(ways - 1);
    if (best < 0 || (lastNeedsLess ? c < lowest : c <= lowest))
        return;
    restoreSnapshot(s);
    write(best);
}

void ScreenWriter::writeChanges(const ScreenBuffer& next)
{
    if (!writeShorterOrder(next))
        writeInRowOrder(next);
}

void ScreenWriter::writeInRowOrder(const ScreenBuffer& next)
{
    writeInForce(next);
    writeStrips(next);
    writeRowsLeft(next);
}

void ScreenWriter::writeRowsLeft(const ScreenBuffer& next)
{
    for (int y = 0; y < next.height(); ++y)
        if (!changes_.shown(y))
            writeRowHashed(next, y);
}

// Rows whose changes are all in the style in force go before the first row with changes in
// another style: a list's bar moving from row to row, or the digits of its titles changing
// under the bar, then take one change of style instead of two.
void ScreenWriter::writeInForce(const ScreenBuffer& next)
{
    const int style = term_.state().style;
    if (style < 0 || changes_.count < 2)
        return;
    const int h = next.height();
    // -1: nothing to write; 0: changes in other styles; 1: all in the style in force.
    auto inForce = [&](int y) {
        if (changes_.shown(y))
            return -1;
        if (shown_.stale(y))
            return 0;
        int any = -1;
        const ScreenChanges::Row& row = changes_.rows[static_cast<std::size_t>(y)];
        for (int x = row.first; x <= row.last; ++x) {
            const Cell& c = next.at(x, y);
            if (c == shown_.at(x, y))
                continue;
            if (c.attr != static_cast<std::uint32_t>(style))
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
    if (!term_.codes().cursorDown || changes_.count < kStripRows)
        return;
    // The candidates, row by row: runs of changed cells in one style, short and plain, whose
    // nearest changed neighbours in the row are in other styles.
    strips_.clear();
    for (int y = 0; y < h; ++y) {
        if (shown_.stale(y) || changes_.shown(y))
            continue;
        auto differs = [&](int x) { return !(next.at(x, y) == shown_.at(x, y)); };
        int before = -1;  // the style of the nearest changed cell to the left; -1: none
        const ScreenChanges::Row& row = changes_.rows[static_cast<std::size_t>(y)];
        const int end = row.last + 1;  // no change from here on
        for (int x = row.first; x < end;) {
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
            const bool lastCell = term_.codes().avoidLastCell && y == h - 1 && x == w;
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

void ScreenWriter::writeByStyle(const ScreenBuffer& next)
{
    for (std::uint8_t attr : trialStyles_)
        for (int y = 0; y < next.height(); ++y)
            if (!changes_.shown(y))
                writeRow(next, y, attr);
    // Every changed cell is right by now: this settles each row's bounds and hash.
    writeRowsLeft(next);
}

namespace {

// The orders of n items, one after the other in `orders`: every permutation where `all`, else
// only the first.
void ordersOf(std::size_t n, bool all, std::vector<std::uint8_t>& orders)
{
    orders.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        orders[i] = static_cast<std::uint8_t>(i);
    while (all) {
        const std::size_t at = orders.size() - n;
        orders.resize(at + 2 * n);
        std::copy_n(orders.begin() + static_cast<std::ptrdiff_t>(at), n,
                    orders.begin() + static_cast<std::ptrdiff_t>(at + n));
        if (!std::next_permutation(orders.end() - static_cast<std::ptrdiff_t>(n), orders.end())) {
            orders.resize(at + n);
            break;
        }
    }
}

}  // namespace

// The styles of the changed cells into trialStyles_, in the order they first come but the
// style in force first (`inForce`: it is among them); false where they are more than
// `most`. `switches`: the changes of style that writing row by row makes.
bool ScreenWriter::changedStyles(const ScreenBuffer& next, std::size_t most, bool& inForce,
                                 std::size_t& switches)
{
    const int style = term_.state().style;
    trialStyles_.clear();
    inForce = false;
    switches = 0;
    int last = style;
    for (int y = 0; y < next.height(); ++y) {
        if (changes_.shown(y))
            continue;
        const ScreenChanges::Row& row = changes_.rows[static_cast<std::size_t>(y)];
        for (int x = row.first; x <= row.last; ++x) {
            const Cell& c = next.at(x, y);
            if (c == shown_.at(x, y))
                continue;
            const std::uint8_t attr = static_cast<std::uint8_t>(c.attr);
            switches += attr != last;
            last = attr;
            if (std::find(trialStyles_.begin(), trialStyles_.end(), attr) != trialStyles_.end())
                continue;
            if (trialStyles_.size() == most)
                return false;
            trialStyles_.push_back(attr);
            inForce = inForce || attr == style;
        }
    }
    if (inForce) {
        const auto found = std::find(trialStyles_.begin(), trialStyles_.end(), style);
        std::rotate(trialStyles_.begin(), found, found + 1);
    }
    return true;
}

// Row by row, changes in several styles switch colours back and forth on every row: a list's
// titles whose digits change beside its bar and a scroll bar's thumb. A small update with
// changes in a few styles is also written style by style (the style in force first, the
// others in each order when they are few, since where the cursor ends up decides the moves;
// else in the order they first come), and the cheapest of these and the row by row writing
// goes out.
bool ScreenWriter::writeShorterOrder(const ScreenBuffer& next)
{
    constexpr std::size_t kMaxStyles = 6;
    constexpr std::size_t kPermutedStyles = 3;
    constexpr int kFewCells = 128;
    constexpr std::size_t kSwitchGuess = 10;  // colours and a move in bytes, roughly
    // The styles of the last update that were weighed: what changed then mostly changes again.
    lastStyles_.swap(trialFirst_);
    trialFirst_.clear();
    if (changes_.count < 2 || !term_.codes().cursorDown)
        return false;
    const int cells = changes_.cells(kTrialCells, shown_);
    bool inForce = false;
    std::size_t switches = 0;
    if (cells < 0 || !changedStyles(next, kMaxStyles, inForce, switches))
        return false;
    trialFirst_ = trialStyles_;
    // Where each style's changes come one after the other row by row, the orders differ only
    // in the moves between them and in where the writing ends, which counts only on small
    // updates.
    if (trialStyles_.size() < 2 || (switches <= trialStyles_.size() && cells > kFewCells))
        return false;
    const std::size_t fixed = inForce ? 1 : 0;
    const std::size_t others = trialStyles_.size() - fixed;  // at least one
    ordersOf(others, others <= kPermutedStyles, trialOrders_);
    const int orders =
        static_cast<int>(trialOrders_.size() / others);  // NOLINT(clang-analyzer-core.DivideZero)

    // Writing a row stays within its changed columns, but for the right half of a wide
    // character just past them.
    takeSnapshot(trial_);
    for (int y = 0; y < next.height(); ++y)
        if (!changes_.shown(y)) {
            const ScreenChanges::Row& row = changes_.rows[static_cast<std::size_t>(y)];
            keepSpan(trial_, y, row.first, std::min(row.last + 2, next.width()) - row.first);
        }
    const std::size_t startSize = term_.bytes().size();
    // An order that ends in a style the last update did not change leaves the next update a
    // change of style and, mostly, an absolute move (a scroll bar's thumb off to the side).
    auto cost = [&] {
        const int now = term_.state().style;
        const bool recurring =
            std::find(lastStyles_.begin(), lastStyles_.end(), now) != lastStyles_.end();
        return term_.bytes().size() - startSize + (recurring ? 0 : kSwitchGuess);
    };
    // Each order style by style, then row by row, which stays on a tie.
    keepCheapest(trial_, orders + 1, false, [&](int way) {
        if (way == orders) {
            writeInRowOrder(next);
            return cost();
        }
        for (std::size_t i = 0; i < others; ++i)
            trialStyles_[fixed + i] =
                trialFirst_[fixed + trialOrders_[static_cast<std::size_t>(way) * others + i]];
        writeByStyle(next);
        return cost();
    });
    return true;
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
        if (!changes_.shown(y)) {
            const ScreenChanges::Row& row = changes_.rows[static_cast<std::size_t>(y)];
            from = std::min(from, row.first);
            to = std::max(to, std::min(row.last + 2, w));
        }
        if (from < to)
            keepSpan(band_, y, from, to - from);
    }
    // Without the scroll, then with it where that is shorter.
    keepCheapest(band_, 2, true, [&](int way) {
        const std::size_t start = term_.bytes().size();
        if (way == 0) {
            lastScroll_ = Scroll{};
            writeChanges(next);
            return term_.bytes().size() - start;
        }
        const std::size_t setting = term_.settingCost(s);
        lastScroll_ = s;
        scrollRows(s, next, false);
        changes_.find(next, shown_);
        writeChanges(next);
        return term_.bytes().size() - start - setting;
    });
}

}  // namespace platform
