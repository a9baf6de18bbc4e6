#pragma once
// Which scroll of rows gains most for an update: the last one repeated, one found by a search
// of the rows' hashes, or, between margins, the columns of a list that moved. Each weighs what
// the terminal shows against the update in cells and returns a scroll or none, changing
// neither; the scratch rooms are kept for the next update.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/screen_buffer.h"
#include "platform/screen_changes.h"
#include "platform/shown_screen.h"
#include "platform/terminal_codes.h"

namespace platform {

class ScrollChoice {
public:
    // The last update's scroll, where the rows it moves show nearly what the update wants and
    // what they needed in place outweighs the rows brought in. matched() then tells the rows
    // that match shifted, which need no comparing again.
    std::optional<Scroll> repeated(const TerminalCodes& codes, const Scroll& last,
                                   const ScreenBuffer& next, const ShownScreen& shown,
                                   const ScreenChanges& changes);
    // The rows that the framework moved (none: nothing moved), weighed as the last scroll is.
    std::optional<Scroll> hinted(const TerminalCodes& codes, const MovedRows& moved,
                                 const ScreenBuffer& next, const ShownScreen& shown,
                                 const ScreenChanges& changes);
    // After repeated() or hinted() returned a scroll: the rows that show what the update wants
    // once scrolled, which need no comparing.
    const std::vector<std::uint8_t>& matched() const { return matched_; }
    // The scroll of whole rows that gains most, by their hashes (changes.nextHash); gain <= 0:
    // none. Rows' hashes are found as needed.
    Scroll searched(const TerminalCodes& codes, const ScreenBuffer& next, ShownScreen& shown,
                    const ScreenChanges& changes);
    // After changes.find(), where no scroll of whole rows was taken: a band of a list's columns
    // that scrolls between margins by one row.
    std::optional<Scroll> band(const TerminalCodes& codes, const Scroll& last,
                               const ScreenBuffer& next, const ShownScreen& shown,
                               const ScreenChanges& changes);
    // The columns of a scroll of whole rows that change in place, where the terminal can scroll
    // them alone.
    static void narrow(const TerminalCodes& codes, Scroll& s, const ScreenBuffer& next,
                       const ShownScreen& shown);

private:
    std::pair<int, int> movingColumns(int k, int top, int bottom, int lo, int hi,
                                      const ScreenBuffer& next, const ShownScreen& shown);
    std::pair<bool, bool> markBeside(const Scroll& p, int left, int right, const ScreenBuffer& next,
                                     const ShownScreen& shown, const ScreenChanges& changes);
    std::optional<Scroll> weigh(const TerminalCodes& codes, const Scroll& p, int left, int right,
                                const ScreenBuffer& next, const ShownScreen& shown,
                                const ScreenChanges& changes);

    std::vector<std::uint8_t> matched_;                  // repeated's rows that match shifted
    std::vector<std::pair<std::uint64_t, int>> byHash_;  // searched's known rows by hash
    std::vector<int> shiftRows_;                         // and its count of rows per shift
    std::vector<std::pair<int, int>> counts_;            // and its (rows, shift) to weigh
    std::vector<long> inPlace_;                          // and each row's cells in place
    // band's count of cells per column that differ in place and shifted.
    std::vector<std::pair<int, int>> bandColumns_;
};

}  // namespace platform
