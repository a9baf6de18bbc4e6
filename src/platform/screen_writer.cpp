#include "platform/screen_writer.h"

#include <algorithm>
#include <array>

namespace platform {

ScreenWriter::ScreenWriter(TerminalCodes&& codes) : term_(std::move(codes)) {}

void ScreenWriter::useLeftRightMargins(std::function<std::string(int left, int right)> set,
                                       std::string reset)
{
    term_.codes().leftRightMargins = std::move(set);
    term_.codes().marginsReset = std::move(reset);
    term_.state().marginLeft = term_.state().marginRight = -1;
    lastScroll_ = Scroll{};  // the next scroll may keep to fewer columns
}

// The rows the framework moved where scrolling them gains, else the last update's scroll where
// it still gains, else the search; a scroll of whole rows may keep to fewer columns.
// `matched`: the scroll was weighed alone, and its rows found to match need no comparing.
Scroll ScreenWriter::chooseScroll(const ScreenBuffer& next, const MovedRows& moved, bool& matched)
{
    const TerminalCodes& codes = term_.codes();
    std::optional<Scroll> weighed = scrolls_.hinted(codes, moved, next, shown_, changes_);
    if (!weighed)
        weighed = scrolls_.repeated(codes, lastScroll_, next, shown_, changes_);
    matched = weighed.has_value();
    changes_.nextHashed = !matched;
    Scroll s = weighed.value_or(Scroll{});
    if (!matched) {
        // A row the terminal shows as it stands keeps its hash: a comparison is cheaper.
        for (int y = 0; y < next.height(); ++y)
            changes_.nextHash[static_cast<std::size_t>(y)] =
                changes_.sameRow[static_cast<std::size_t>(y)] ? shown_.hash(y) : rowHash(next, y);
        s = scrolls_.searched(codes, next, shown_, changes_);
    }
    if (s.gain > 0 && s.left < 0)
        ScrollChoice::narrow(codes, s, next, shown_);
    return s;
}

// New lines take the background in force: the one most blanks of those rows want, where
// they are more than a change of colours would cost to write.
void ScreenWriter::scrollBackground(const Scroll& s, const ScreenBuffer& next)
{
    constexpr int kFewBlanks = 8;
    if (!term_.codes().backColorErase)
        return;
    const int left = s.left >= 0 ? s.left : 0;
    const int right = s.left >= 0 ? s.right : next.width() - 1;
    // Mostly every blank there wants the same colours: then no counting is needed.
    int only = -1;  // the one attribute of the blanks so far; -2: more than one
    int most = 0;   // the blanks that want it
    for (int y = s.firstIn(); y <= s.lastIn() && only != -2; ++y)
        for (int x = left; x <= right; ++x) {
            const Cell c = next.at(x, y);
            if (!term_.erasedBlank(c))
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
        for (int y = s.firstIn(); y <= s.lastIn(); ++y)
            for (int x = left; x <= right; ++x) {
                const Cell c = next.at(x, y);
                if (!term_.erasedBlank(c))
                    continue;
                const int count = ++blanks[c.attr];
                if (count > most || (count == most && static_cast<int>(c.attr) < only)) {
                    most = count;
                    only = static_cast<int>(c.attr);
                }
            }
    }
    if (only >= 0 && (term_.state().style < 0 || most >= kFewBlanks))
        term_.setStyle(static_cast<std::uint8_t>(only));
}

// The scroll on the terminal and on what the writer knows of it. The rows moved are compared
// again, and beyond the box where cells outside it moved too, but for those that the repeated
// scroll found to match (`matched`).
void ScreenWriter::scrollRows(const Scroll& s, const ScreenBuffer& next, bool matched)
{
    scrollBackground(s, next);
    term_.scroll(s);
    // With background colour erase and a plain style in force, rows brought in are known
    // blanks; otherwise unknown (they take whatever background the terminal fills them with).
    const int style = term_.state().style;
    const bool blanks = term_.codes().backColorErase && style >= 0 &&
                        term_.codes().styles[static_cast<std::size_t>(style)].flags == 0;
    shown_.scroll(s, blanks ? style : -1);
    changes_.scrolled(s, matched ? &scrolls_.matched() : nullptr);
}

const std::string& ScreenWriter::update(const ScreenBuffer& next, bool placeCursor, int cursorX,
                                        int cursorY, Area changed, MovedRows moved)
{
    term_.begin();
    const int w = next.width(), h = next.height();
    if (!valid_ || shown_.width() != w || shown_.height() != h) {
        shown_.reset(w, h);
        lastScroll_ = Scroll{};
        term_.resetScreen(w, h);
        valid_ = true;
    }
    const bool sameBuffer = lastNext_ == &next;
    lastNext_ = &next;
    changes_.start(next, shown_, changed, sameBuffer, term_.codes().avoidLastCell);

    bool matched = false;
    const Scroll s = chooseScroll(next, moved, matched);
    if (s.gain > 0) {
        lastScroll_ = s;
        scrollRows(s, next, matched);
    }
    changes_.find(next, shown_);
    if (s.gain > 0) {
        writeChanges(next);
    } else if (const std::optional<Scroll> band =
                   scrolls_.band(term_.codes(), lastScroll_, next, shown_, changes_)) {
        writeTryingScroll(next, *band);
    } else {
        lastScroll_ = Scroll{};
        writeChanges(next);
    }
    if (placeCursor && cursorY >= 0 && cursorY < h && cursorX >= 0 && cursorX < w) {
        term_.moveTo(cursorY, cursorX);
        // A shown cursor is where the user types: the next update most likely writes there,
        // in the colours of that cell.
        term_.setStyle(static_cast<std::uint8_t>(next.at(cursorX, cursorY).attr));
    }
    return term_.bytes();
}

}  // namespace platform
