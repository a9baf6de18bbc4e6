#include "platform/terminal_output.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {

TerminalOutput::TerminalOutput(TerminalCodes&& codes) : codes_(std::move(codes))
{
    // No move along a row is shorter than the shortest of these.
    shortestMove_ = codes_.moveTo(0, 0).size();
    if (codes_.moveToColumn)
        shortestMove_ = std::min(shortestMove_, codes_.moveToColumn(0).size());
    if (codes_.cursorRight)
        shortestMove_ = std::min(shortestMove_, codes_.cursorRight(1).size());
}

void TerminalOutput::resetScreen(int width, int height)
{
    width_ = width;
    if (state_.alt)
        out_ += codes_.altOff;
    state_.alt = false;
    out_ += codes_.resetStyle;
    // Whatever region the terminal had (another program's, or ours before a resize), the
    // whole screen is the region from here on.
    if (codes_.scrollRegion)
        out_ += codes_.scrollRegion(0, height - 1);
    if (codes_.leftRightMargins)
        out_ += codes_.marginsReset;
    state_.marginLeft = state_.marginRight = -1;
    state_.regionTop = codes_.scrollRegion ? 0 : -1;
    state_.regionBottom = codes_.scrollRegion ? height - 1 : -1;
    out_ += codes_.clearScreen;
    state_.style = -1;
    state_.cursorY = state_.cursorX = -1;
}

void TerminalOutput::setMargins(int left, int right)
{
    if (left == 0 && right == width_ - 1) {
        out_ += codes_.marginsReset;
        state_.marginLeft = state_.marginRight = -1;
    } else {
        out_ += codes_.leftRightMargins(left, right);
        state_.marginLeft = left;
        state_.marginRight = right;
    }
    state_.cursorY = state_.cursorX = -1;
}

void TerminalOutput::scroll(const Scroll& s)
{
    const bool narrow = s.left >= 0;
    const int left = narrow ? s.left : 0;
    const int right = narrow ? s.right : width_ - 1;
    if (state_.regionTop != s.top || state_.regionBottom != s.bottom) {
        out_ += codes_.scrollRegion(s.top, s.bottom);
        state_.regionTop = s.top;
        state_.regionBottom = s.bottom;
        state_.cursorY = state_.cursorX = -1;
    }
    if (narrow ? state_.marginLeft != left || state_.marginRight != right : marginsNarrow())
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
}

std::size_t TerminalOutput::settingCost(const Scroll& s) const
{
    std::size_t bytes = 0;
    if (state_.regionTop != s.top || state_.regionBottom != s.bottom)
        bytes += codes_.scrollRegion(s.top, s.bottom).size();
    if (state_.marginLeft != s.left || state_.marginRight != s.right)
        bytes += codes_.leftRightMargins(s.left, s.right).size();
    return bytes;
}

// Rows up from the region or below it stop at its top margin, rows down from the region or
// above it at its bottom margin.
bool TerminalOutput::crossesNoMargin(int fromY, int toY) const
{
    if (state_.regionTop < 0)
        return false;
    if (toY < fromY)
        return fromY < state_.regionTop || toY >= state_.regionTop;
    return fromY > state_.regionBottom || toY <= state_.regionBottom;
}

// The shortest way there: the absolute move, or from where the cursor is, rows up or down and
// then a column (column 0, a few columns left, some right, or the column itself). `absolute`
// (when given) tells whether the absolute move was the shortest.
std::string TerminalOutput::moveBytes(int y, int x, bool* absolute) const
{
    const int cursorY = state_.cursorY, cursorX = state_.cursorX;
    std::string best = codes_.moveTo(y, x);
    if (absolute)
        *absolute = true;
    if (cursorY < 0 || cursorX < 0)
        return best;
    auto consider = [&](const std::string& vertical, const std::string& across) {
        if (vertical.size() + across.size() < best.size()) {
            best = vertical + across;
            if (absolute)
                *absolute = false;
        }
    };
    if (!state_.relativeMoves) {
        if (y == cursorY && codes_.moveToColumn)
            consider("", codes_.moveToColumn(x));
        return best;
    }
    std::string vertical;
    if (y != cursorY) {
        const auto& step = y < cursorY ? codes_.cursorUp : codes_.cursorDown;
        if (!step || !crossesNoMargin(cursorY, y))
            return best;
        vertical = step(std::abs(y - cursorY));
        // A line feed on the region's bottom row would scroll it.
        if (y == cursorY + 1 && !codes_.cursorDownOne.empty() && cursorY != state_.regionBottom &&
            codes_.cursorDownOne.size() < vertical.size())
            vertical = codes_.cursorDownOne;
        // A reverse index is a row up in two bytes, but on the region's top row it scrolls.
        if (y == cursorY - 1 && !codes_.scrollReverse.empty() && cursorY != state_.regionTop &&
            codes_.scrollReverse.size() < vertical.size())
            vertical = codes_.scrollReverse;
        if (vertical.size() >= best.size())
            return best;
    }
    if (x == cursorX)
        consider(vertical, "");
    // Between narrower margins, steps across stop at them and a carriage return goes to the
    // left one: only the moves that need neither. Right of them, steps go as without them.
    const int left = state_.marginLeft, right = state_.marginRight;
    const bool across = !marginsNarrow() ||
                        (cursorX >= left && cursorX <= right && x >= left && x <= right) ||
                        (cursorX > right && x > right);
    if (x == 0 && !codes_.carriageReturn.empty() && !marginsNarrow())
        consider(vertical, codes_.carriageReturn);
    if (across && x < cursorX && !codes_.cursorLeft.empty() && cursorX - x <= 4) {
        std::string leftward;
        for (int i = x; i < cursorX; ++i)
            leftward += codes_.cursorLeft;
        consider(vertical, leftward);
    }
    if (across && x > cursorX && codes_.cursorRight)
        consider(vertical, codes_.cursorRight(x - cursorX));
    if (codes_.moveToColumn)
        consider(vertical, codes_.moveToColumn(x));
    return best;
}

void TerminalOutput::moveTo(int y, int x)
{
    if (state_.cursorY == y && state_.cursorX == x)
        return;
    bool absolute = false;
    out_ += moveBytes(y, x, &absolute);
    // Only the absolute move makes the cursor's place certain again.
    state_.relativeMoves = state_.relativeMoves || absolute;
    state_.cursorY = y;
    state_.cursorX = x;
}

// Consecutive SGR sequences (ESC [ params m) go out as one, their parameters joined: every
// terminal that reads SGR takes a list of them.
void TerminalOutput::appendSgr(std::string_view code)
{
    const std::size_t csi = code.rfind("\x1b[");
    const bool sgr = csi != std::string_view::npos && code.size() > csi + 2 && code.back() == 'm' &&
                     code.find_first_not_of("0123456789;", csi + 2) == code.size() - 1;
    if (!sgr) {
        out_ += code;
        return;
    }
    std::string_view params = code.substr(csi + 2, code.size() - csi - 3);
    if (csi == 0 && state_.sgrEnd == out_.size()) {
        out_.pop_back();  // the 'm'
        if (out_.back() == '[')
            out_ += '0';  // an empty list means 0, which must be said before others
        out_ += ';';
        out_ += params.empty() ? std::string_view("0") : params;
        out_ += 'm';
    } else {
        out_ += code;
    }
    state_.sgrEnd = out_.size();
}

void TerminalOutput::setStyle(std::uint8_t attr)
{
    if (state_.style == attr)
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
    const int was = state_.style;
    if (was >= 0 && codes_.styles[static_cast<std::size_t>(was)].flags == s.flags) {
        const TerminalCodes::Style& before = codes_.styles[static_cast<std::size_t>(was)];
        if (before.fgColour != s.fgColour)
            fg();
        if (before.bgColour != s.bgColour)
            bg();
    } else {
        // A full style starts from the reset state, which may also leave the alternate set.
        if (state_.alt)
            out_ += codes_.altOff;
        state_.alt = false;
        appendSgr(codes_.attrReset);
        for (std::size_t i = 0; i < codes_.flagCodes.size(); ++i)
            if (s.flags & (1u << i))
                appendSgr(codes_.flagCodes[i]);
        fg();
        bg();
    }
    state_.style = attr;
}

std::string_view TerminalOutput::glyphBytes(Glyph g)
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

void TerminalOutput::putCell(Cell c, int y, int x)
{
    const Glyph g = c.ch;
    const int cells = codes_.unicode && isWide(g) ? 2 : 1;
    fitMargins(x, x + cells - 1);
    moveTo(y, x);
    setStyle(static_cast<std::uint8_t>(c.attr));
    if (glyphAlt(g) != state_.alt) {
        state_.alt = glyphAlt(g);
        out_ += state_.alt ? codes_.altOn : codes_.altOff;
    }
    out_ += glyphBytes(g);
    if (g >= kGlyphUnicode)
        state_.relativeMoves = false;
    // After the last column (or the right margin) the terminal waits to wrap: its position is
    // not to be trusted.
    if (x + cells >= width_ || (marginsNarrow() && x + cells - 1 == state_.marginRight))
        state_.cursorY = state_.cursorX = -1;
    else
        state_.cursorX += cells;
}

int TerminalOutput::putRun(const Cell* from, Cell* to, int x, int last, bool stale, int only)
{
    const int edge = !marginsNarrow() || pastMargins(x) ? width_ - 1 : state_.marginRight;
    const int stop = std::min(last, edge);
    const auto attr = static_cast<std::uint32_t>(state_.style);
    const bool repeats = codes_.repeatLast && !state_.alt;
    const int start = x;
    // Gathered here and appended at once: a string's append per cell costs more than the cell.
    char bytes[256];
    std::size_t n = 0;
    for (; x < stop; ++x) {
        const Cell c = from[x];
        if (c.attr != attr || c.ch >= kGlyphUnicode || codes_.glyphAlt[c.ch] != state_.alt ||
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
        // A run of one glyph that the terminal's repeat may take (three alike of a glyph of
        // several bytes, six of one byte): the writer weighs it.
        if (repeats && x > start && x + 2 < stop && from[x + 1] == c && from[x + 2] == c &&
            (t.size > 1 ||
             (x + 5 < stop && from[x + 3] == c && from[x + 4] == c && from[x + 5] == c)))
            break;
        if (n + sizeof t.bytes > sizeof bytes) {
            out_.append(bytes, n);
            n = 0;
        }
        std::memcpy(bytes + n, t.bytes, sizeof t.bytes);
        n += t.size;
        to[x] = c;
    }
    out_.append(bytes, n);
    state_.cursorX += x - start;
    return x;
}

}  // namespace platform
