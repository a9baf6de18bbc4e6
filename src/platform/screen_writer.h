#pragma once
// Works out the bytes that turn what a terminal shows into a new cell buffer: only the cells
// that changed, with the terminal's own scrolling where a band of rows moved up or down. It
// knows no terminal itself: the driver hands it the byte strings of the terminal in use.
//
// A pipeline (doc/screen_writer.md): what the terminal shows (ShownScreen) -> where the update
// differs (ScreenChanges) -> which scroll gains most (ScrollChoice) -> the order of writing
// (this class: rows, strips, style orders, the cheapest trial kept) -> the bytes of each step
// and the state they leave (TerminalOutput).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/screen_buffer.h"
#include "platform/screen_changes.h"
#include "platform/scroll_choice.h"
#include "platform/shown_screen.h"
#include "platform/terminal_codes.h"
#include "platform/terminal_output.h"

namespace platform {

class ScreenWriter {
public:
    // Taken from where it was built, never copied through the stack: the tables are large, and
    // a stack page touched once stays with the process.
    explicit ScreenWriter(TerminalCodes&& codes);

    // The bytes that make the terminal show `next`, leaving the cursor at (cursorX, cursorY)
    // when placeCursor is set; valid until the next update (the buffer is kept, so that its
    // room is not found anew for every update). The first update, and the first after
    // invalidate(), clears the screen and writes every cell. Cells outside `changed` are
    // taken as they were when the last update was of this same buffer; `moved`, the rows that
    // moved since then, is the first scroll weighed.
    const std::string& update(const ScreenBuffer& next, bool placeCursor = false, int cursorX = 0,
                              int cursorY = 0, Area changed = {}, MovedRows moved = {});
    // Forgets what the terminal shows (it was disturbed, or changed size).
    void invalidate() { valid_ = false; }
    // The terminal has left and right margins from now on (see TerminalCodes): a band of rows
    // that changes only between two columns scrolls only there, so that what stands beside it
    // (a window's frame, its scroll bar, the desktop) need not be written again.
    void useLeftRightMargins(std::function<std::string(int left, int right)> set,
                             std::string reset);
    // The terminal repeats the last character written from now on (see TerminalCodes): a run
    // of one glyph goes out as the glyph and the repeat, where that is shorter.
    void useRepeat(std::function<std::string(int count)> repeat)
    {
        term_.codes().repeatLast = std::move(repeat);
    }

    // The scrolling region is left where the last scroll set it, so that the next scroll of the
    // same band needs no new one; what leaves the program's screen must set the whole screen
    // again (TerminalSetup::leaveFor does).

private:
    // Which scroll goes out before the cells (screen_writer.cpp).
    Scroll chooseScroll(const ScreenBuffer& next, const MovedRows& moved, bool& matched);
    void scrollRows(const Scroll& s, const ScreenBuffer& next, bool matched);
    void scrollBackground(const Scroll& s, const ScreenBuffer& next);

    // The cells of one row (row_writing.cpp). only >= 0: the changed cells in that style
    // alone, the row's bounds left as they are.
    void writeRow(const ScreenBuffer& next, int y, int only = -1);
    void writeRowHashed(const ScreenBuffer& next, int y);
    template <class Differs>
    int eraseBlanks(const ScreenBuffer& next, int y, int x, int last, const Differs& differs);
    template <class Differs>
    int repeatRun(const ScreenBuffer& next, int y, int x, int last, const Differs& differs);
    template <class Differs>
    int writeChanged(const ScreenBuffer& next, int y, int x, int last, bool stale, int only,
                     const Differs& differs);
    template <class Differs>
    int writeGap(const ScreenBuffer& next, int y, int x, int last, const Differs& differs);
    void putCell(Cell c, int y, int x);

    // The order of writing (write_order.cpp).
    void writeChanges(const ScreenBuffer& next);
    void writeInRowOrder(const ScreenBuffer& next);
    void writeInForce(const ScreenBuffer& next);
    void writeStrips(const ScreenBuffer& next);
    void writeRowsLeft(const ScreenBuffer& next);
    void writeByStyle(const ScreenBuffer& next);
    bool changedStyles(const ScreenBuffer& next, std::size_t most, bool& inForce,
                       std::size_t& switches);
    bool writeShorterOrder(const ScreenBuffer& next);
    void writeTryingScroll(const ScreenBuffer& next, const Scroll& s);

    // What writing an update changes, kept so that another way of writing it can start again
    // from the same state: copies of the plain structs, and the cells of the spans kept (as
    // the terminal showed them).
    struct Snapshot {
        std::size_t outSize = 0;
        TerminalState term;
        ShownScreen::Rows rows;
        ScreenChanges changes;
        std::vector<std::uint8_t> lastStyles, firstStyles;
        struct Span {
            int y, from, count;
        };
        std::vector<Span> spans;
        std::vector<Cell> cells;
    };
    // The spans are the caller's: keepSpan after takeSnapshot.
    void takeSnapshot(Snapshot& s);
    void keepSpan(Snapshot& s, int y, int from, int count);
    void restoreSnapshot(const Snapshot& s);
    // Writes the update in each of `ways` ways from the state in `s`, and keeps the cheapest:
    // write(i) writes way i and returns what it costs. The last way stays where no way before
    // it is cheaper (with lastNeedsLess, where none is as cheap), so that it need not be
    // written again.
    template <class Write>
    void keepCheapest(Snapshot& s, int ways, bool lastNeedsLess, const Write& write);

    TerminalOutput term_;
    ShownScreen shown_;
    ScreenChanges changes_;
    ScrollChoice scrolls_;
    const ScreenBuffer* lastNext_ = nullptr;  // the last update's buffer, for `changed`
    Scroll lastScroll_;                       // the last update's; shift 0: none
    bool valid_ = false;
    struct Strip {
        int x, y, width;
        std::uint8_t attr;
    };
    std::vector<Strip> strips_;  // writeStrips' candidates, kept for their room
    // writeShorterOrder's styles in the order written, the orders it tries, and the styles of
    // the last update it weighed.
    std::vector<std::uint8_t> trialStyles_, trialFirst_, trialOrders_, lastStyles_;
    Snapshot trial_, band_;
};

}  // namespace platform
