#pragma once
// What the terminal shows, as far as the screen writer knows: its cells, which rows are
// unknown (stale), each row's hash where it was found, and a scroll applied to that model as
// the terminal applies it. The rules it keeps are in doc/screen_writer.md.

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/row_compare.h"
#include "platform/screen_buffer.h"

namespace platform {

// A scroll of a band of rows, as the terminal does it.
struct Scroll {
    int top = 0, bottom = 0;    // the terminal's scrolling region, rows inclusive
    int shift = 0;              // > 0: rows move up by shift; < 0: down; 0: no scroll
    long gain = 0;              // cells it saves, as the step that chose it weighed them
    int left = -1, right = -1;  // the columns that move (left/right margins); -1: all
    // The first and last rows whose contents are brought in (not moved).
    int firstIn() const { return shift > 0 ? bottom - shift + 1 : top; }
    int lastIn() const { return shift > 0 ? bottom : top - shift - 1; }
};

class ShownScreen {
public:
    // Per row: unknown contents, and the hash of the cells shown where it was found. A plain
    // struct, copied whole for another way of writing an update.
    struct Rows {
        std::vector<std::uint8_t> stale, hashed;
        std::vector<std::uint64_t> hash;
    };

    // Nothing known: every row stale.
    void reset(int width, int height);
    int width() const { return cells_.width(); }
    int height() const { return cells_.height(); }
    Cell& at(int x, int y) { return cells_.at(x, y); }
    const Cell& at(int x, int y) const { return cells_.at(x, y); }

    bool stale(int y) const { return rows_.stale[static_cast<std::size_t>(y)] != 0; }
    bool anyStale(int top, int bottom) const;
    // Every cell of the row was written: it is known.
    void markKnown(int y) { rows_.stale[static_cast<std::size_t>(y)] = 0; }

    // The row's hash, found when first asked for.
    std::uint64_t hash(int y)
    {
        const auto i = static_cast<std::size_t>(y);
        if (!rows_.hashed[i]) {
            rows_.hash[i] = rowHash(cells_, y);
            rows_.hashed[i] = 1;
        }
        return rows_.hash[i];
    }
    bool hashKnown(int y) const { return rows_.hashed[static_cast<std::size_t>(y)] != 0; }
    std::uint64_t knownHash(int y) const { return rows_.hash[static_cast<std::size_t>(y)]; }
    // The row was written whole as a buffer row of this hash (known), or it mixes cells of
    // different rows (not known: hashed when asked for).
    void setHash(int y, bool known, std::uint64_t h = 0)
    {
        rows_.hashed[static_cast<std::size_t>(y)] = known;
        if (known)
            rows_.hash[static_cast<std::size_t>(y)] = h;
    }

    // Cells x..x + count - 1 of row y show what `next` holds there.
    bool equal(const ScreenBuffer& next, int y, int x, int count) const
    {
        return sameCells(&next.at(x, y), &cells_.at(x, y), count);
    }
    // The first and last of columns first..last that differ in place on any of rows
    // top..bottom; last < first when none does.
    std::pair<int, int> changedColumns(const ScreenBuffer& next, int top, int bottom, int first,
                                       int last) const;
    // A wide character across either edge of columns lo..hi, shown or in `next`: scrolling only
    // between them would cut it.
    bool splitsWide(const ScreenBuffer& next, int top, int bottom, int lo, int hi) const;

    // The scroll as the terminal does it: rows brought in are blanks in `blankAttr` (-1:
    // unknown; between narrower margins their cells are unknown, the rows' other cells known).
    void scroll(const Scroll& s, int blankAttr);

    const Rows& rows() const { return rows_; }
    void restoreRows(const Rows& rows) { rows_ = rows; }

private:
    ScreenBuffer cells_;
    Rows rows_;
};

}  // namespace platform
