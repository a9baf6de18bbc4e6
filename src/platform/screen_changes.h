#pragma once
// Where the new buffer differs from what the terminal shows: the rows that need nothing, the
// columns to compare on each row, and each changed row's first and last changed column.

#include <cstdint>
#include <vector>

#include "platform/screen_buffer.h"
#include "platform/shown_screen.h"

namespace platform {

// Other ways of writing an update (a scroll of a list's columns, an order of styles) are
// tried on updates of this many changed cells at most: the trials' copies stay with the
// process, which many readers add up.
constexpr int kTrialCells = 1024;

struct ScreenChanges {
    // From find() on, per row: the first and last columns that the terminal may show otherwise
    // than the update wants (only writes follow, which make cells right, so they stay bounds);
    // first -1: none.
    struct Row {
        int first = -1, last = -1;
    };
    std::vector<Row> rows;
    int count = 0;  // rows with a first column, as find() left them
    // Rows the terminal showed as the update wants before any scroll, and that no scroll moved.
    std::vector<std::uint8_t> sameRow;
    // Rows whose cells outside the columns boxLeft..boxRight - 1 the terminal shows as the
    // update wants (the update's `changed` columns, where no scroll moved them).
    std::vector<std::uint8_t> inBox;
    int boxLeft = 0, boxRight = 0;
    // The update's rows' hashes, where nextHashed (a search for a scroll needed them).
    std::vector<std::uint64_t> nextHash;
    bool nextHashed = false;

    // After find(), until the next update: the row shows what the update wants.
    bool shown(int y) const { return rows[static_cast<std::size_t>(y)].first < 0; }

    // Before any scroll: the rows that need nothing. After the last update every row it wrote
    // shows that buffer's (`sameBuffer`), but for a bottom-right cell left out
    // (`avoidLastCell`): outside `changed`, nothing need be compared.
    void start(const ScreenBuffer& next, const ShownScreen& shown, Area changed, bool sameBuffer,
               bool avoidLastCell);
    // The scroll moved rows s.top..s.bottom: they are compared again, and beyond the box where
    // cells outside it moved too, but for those in `matched` (rows found to match shifted).
    void scrolled(const Scroll& s, const std::vector<std::uint8_t>* matched);
    // The changed rows and their bounds.
    void find(const ScreenBuffer& next, const ShownScreen& shown);
    // The cells of the changed rows' spans; -1 where a changed row is unknown or they are
    // more than `limit`.
    int cells(int limit, const ShownScreen& shown) const;
};

}  // namespace platform
