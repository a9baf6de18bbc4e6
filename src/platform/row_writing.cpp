// The screen writer's cells of one row: runs of one style, blanks erased, short gaps written
// over, and what the terminal shows kept in step.

#include <algorithm>

#include "platform/screen_writer.h"

namespace platform {

void ScreenWriter::putCell(Cell c, int y, int x)
{
    // Most cells continue a run. The right half of a wide character came with its left half
    // (the screen pairs them, see ScreenBuffer::settleWide): nothing is sent for it.
    if (term_.continuesRun(c, y, x))
        term_.putInRun(c);
    else if (!(c.ch == kWideRight && term_.codes().unicode))
        term_.putCell(c, y, x);
    shown_.at(x, y) = c;
}

// A run of blanks from (y, x) on, erased where that is shorter than writing them, the move
// past them included (the erasing leaves the cursor where it was). Returns the cells erased.
template <class Differs>
int ScreenWriter::eraseBlanks(const ScreenBuffer& next, int y, int x, int last,
                              const Differs& differs)
{
    const TerminalCodes& codes = term_.codes();
    const TerminalState& state = term_.state();
    const Cell c = next.at(x, y);
    if (!term_.erasedBlank(c) || !codes.eraseChars || !codes.backColorErase)
        return 0;
    int same = 0;
    const int end = !term_.marginsNarrow() || x > state.marginRight ? last
                    : x < state.marginLeft ? std::min(last, state.marginLeft)
                                           : std::min(last, state.marginRight + 1);
    // The run goes on over cells that already show the blank: erasing them again costs
    // nothing, and saves breaking the run up.
    while (x + same < end && next.at(x + same, y) == c)
        ++same;
    while (same > 0 && !differs(x + same - 1))
        --same;
    if (same < 2)
        return 0;
    term_.fitMargins(x, x);
    term_.moveTo(y, x);
    const std::string erase = codes.eraseChars(same);
    if (erase.size() + term_.shortestMove() >= static_cast<std::size_t>(same) ||
        erase.size() + term_.moveCost(y, x + same) >= static_cast<std::size_t>(same))
        return 0;
    term_.setStyle(static_cast<std::uint8_t>(c.attr));
    term_.bytes() += erase;
    for (int i = 0; i < same; ++i)
        shown_.at(x + i, y) = c;
    return same;
}

// A run of one glyph in one style from (y, x) on, written as the glyph and the terminal's
// repeat where that is shorter (the desktop's pattern, a frame's line). Returns the cells
// written.
template <class Differs>
int ScreenWriter::repeatRun(const ScreenBuffer& next, int y, int x, int last,
                            const Differs& differs)
{
    const TerminalCodes& codes = term_.codes();
    const Cell c = next.at(x, y);
    // Only characters like the one the terminal showed it repeats: none of the alternate
    // character set, and without UTF-8 only ASCII.
    if (!codes.repeatLast || c.ch >= kGlyphUnicode || codes.glyphAlt[c.ch] ||
        (!codes.unicode && static_cast<unsigned char>(codes.glyphs[c.ch].bytes[0]) >= 0x80))
        return 0;
    // The cell at the right margin, or at the last column, where the terminal then waits to
    // wrap, and the one before it are written without the repeat: a terminal may wrap after a
    // repeat that ends one cell short of the edge (libvterm does).
    const TerminalState& state = term_.state();
    const int edge = !term_.marginsNarrow() || term_.pastMargins(x) ? shown_.width() - 1
                     : x < state.marginLeft                         ? state.marginLeft
                                                                    : state.marginRight;
    const int end = std::min(last, edge - 1);
    int same = 1;
    while (x + same < end && next.at(x + same, y) == c)
        ++same;
    // Cells that show the glyph already go with the run, but not at its end.
    while (same > 1 && !differs(x + same - 1))
        --same;
    const std::size_t glyph = codes.glyphs[c.ch].size;
    if (same < 3)
        return 0;
    const std::string repeat = codes.repeatLast(same - 1);
    if (repeat.size() >= glyph * static_cast<std::size_t>(same - 1))
        return 0;
    putCell(c, y, x);
    term_.bytes() += repeat;
    term_.state().cursorX += same - 1;
    for (int i = 1; i < same; ++i)
        shown_.at(x + i, y) = c;
    return same;
}

// From (y, x), which differs: the changed cells up to `last` or the next cell shown already.
// Returns the column after them.
template <class Differs>
int ScreenWriter::writeChanged(const ScreenBuffer& next, int y, int x, int last, bool stale,
                               int only, const Differs& differs)
{
    const bool unicode = term_.codes().unicode;
    while (x < last && differs(x)) {
        // Cells that continue the run go out together, without the rest of putCell; a blank
        // is left to the erasing of runs of blanks below.
        const Cell first = next.at(x, y);
        const bool blanks = first.ch == ' ' && x + 1 < last && next.at(x + 1, y) == first;
        if (!blanks && term_.continuesRun(first, y, x)) {
            const int repeated = repeatRun(next, y, x, last, differs);
            x = repeated > 0 ? x + repeated
                             : term_.putRun(&next.at(0, y), &shown_.at(0, y), x, last, stale, only);
            continue;
        }
        Cell c = next.at(x, y);
        const bool wide = unicode && isWide(c.ch);
        // A wide character whose right half would be the cell never written shows as a blank.
        if (wide && x + 1 >= last)
            c.ch = ' ';
        if (!wide) {
            const int erased = eraseBlanks(next, y, x, last, differs);
            if (erased > 0) {
                x += erased;
                continue;
            }
            const int repeated = repeatRun(next, y, x, last, differs);
            if (repeated > 0) {
                x += repeated;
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
    return x;
}

// From x, where a run of changed cells ended: the cells shown already up to the next change,
// rewritten where they are in the style in force and that is cheaper than moving past them.
// Returns the column after them; x where they are not written.
template <class Differs>
int ScreenWriter::writeGap(const ScreenBuffer& next, int y, int x, int last, const Differs& differs)
{
    int gapEnd = x;
    std::size_t gapBytes = 0;
    bool sameStyle = true;
    const TerminalState& state = term_.state();
    while (gapEnd < last && !differs(gapEnd)) {
        const Cell& c = next.at(gapEnd, y);
        sameStyle = sameStyle && static_cast<int>(c.attr) == state.style &&
                    term_.glyphAlt(c.ch) == state.alt;
        gapBytes += term_.glyphBytes(c.ch).size();
        ++gapEnd;
    }
    if (gapEnd >= last || !sameStyle || state.cursorX != x ||
        (gapBytes > term_.shortestMove() && gapBytes > term_.moveCost(y, gapEnd)))
        return x;
    for (; x < gapEnd; ++x)
        putCell(next.at(x, y), y, x);
    return x;
}

void ScreenWriter::writeRow(const ScreenBuffer& next, int y, int only)
{
    const TerminalCodes& codes = term_.codes();
    const int w = next.width();
    const bool stale = shown_.stale(y);
    const bool bottomRight = codes.avoidLastCell && y == next.height() - 1;
    ScreenChanges::Row& row = changes_.rows[static_cast<std::size_t>(y)];
    // Past the last changed column nothing is written: a gap that reaches it ends the row. A
    // wide character there goes with its right half, which may be unchanged.
    int lastChanged = row.last;
    if (codes.unicode && lastChanged >= 0 && isWide(next.at(lastChanged, y).ch))
        ++lastChanged;
    const int last = std::min(bottomRight ? w - 1 : w, lastChanged + 1);
    auto differs = [&](int x) {
        const Cell& c = next.at(x, y);
        return (stale || !(c == shown_.at(x, y))) && (only < 0 || static_cast<int>(c.attr) == only);
    };
    int x = std::max(row.first, 0);
    while (x < last) {
        if (!differs(x)) {
            ++x;
            continue;
        }
        // Write the changed run; carry on over a short unchanged gap when rewriting it in the
        // style in force is cheaper than moving past it.
        for (;;) {
            x = writeChanged(next, y, x, last, stale, only, differs);
            const int after = writeGap(next, y, x, last, differs);
            if (after == x)
                break;
            x = after;
        }
    }
    if (only >= 0)
        return;  // changes in other styles remain: the bounds still hold
    shown_.markKnown(y);
    row = bottomRight && !(next.at(w - 1, y) == shown_.at(w - 1, y))
              ? ScreenChanges::Row{w - 1, w - 1}
              : ScreenChanges::Row{};
}

void ScreenWriter::writeRowHashed(const ScreenBuffer& next, int y)
{
    writeRow(next, y);
    // The bottom-right cell may have been left out: that row is hashed as it stands, when
    // asked for.
    const bool whole = !(term_.codes().avoidLastCell && y == next.height() - 1);
    shown_.setHash(y, whole && changes_.nextHashed, changes_.nextHash[static_cast<std::size_t>(y)]);
}

}  // namespace platform
