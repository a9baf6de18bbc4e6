#include "framework/input_line.h"

#include <algorithm>
#include <cctype>

#include "framework/keys.h"

namespace {
// Letters, digits, the underscore and every glyph of the upper half (CP437's accented letters).
bool isWordChar(char ch)
{
    const auto c = static_cast<unsigned char>(ch);
    return c >= 0x80 || c == '_' || std::isalnum(c);
}
}  // namespace

TInputLine::TInputLine(const TRect& bounds, int aMaxLen)
    : TView(bounds), maxLen(std::max(0, aMaxLen))
{
    state |= sfCursorVis;
    options |= ofSelectable | ofFirstClick;
}

TPalette TInputLine::getPalette() const
{
    // text, selected text, arrows (entries of the dialog's palette)
    static constexpr char p[] = {17, 18, 19};
    return TPalette(p, sizeof p);
}

void TInputLine::draw()
{
    auto color = static_cast<std::uint8_t>(getColor(1));
    auto selColor = static_cast<std::uint8_t>(getColor(2));
    auto arrowColor = static_cast<std::uint8_t>(getColor(3));
    const int width = std::min(size.x, maxViewWidth);
    const int len = static_cast<int>(data.size());
    TDrawBuffer b;
    b.moveChar(0, ' ', color, width);
    if (firstPos < len)
        b.moveBuf(1, data.data() + firstPos, color, std::min(len - firstPos, textWidth()));
    const int l = std::clamp(selStart - firstPos, 0, textWidth());
    const int r = std::clamp(selEnd - firstPos, 0, textWidth());
    for (int i = l; i < r; ++i)
        b.putAttribute(i + 1, selColor);
    if (firstPos > 0) {
        b.putChar(0, '\x11');  // ◄
        b.putAttribute(0, arrowColor);
    }
    if (len - firstPos > textWidth() && width > 1) {
        b.putChar(width - 1, '\x10');  // ►
        b.putAttribute(width - 1, arrowColor);
    }
    writeLine(0, 0, width, size.y, b);
    cursor = {curPos - firstPos + 1, 0};
}

void TInputLine::setState(std::uint16_t aState, bool enable)
{
    TView::setState(aState, enable);
    if (aState == sfSelected)
        selectAll(enable);
}

void TInputLine::setData(std::string_view text)
{
    data.assign(text.substr(0, static_cast<std::size_t>(maxLen)));
    firstPos = 0;
    selectAll(true);
}

void TInputLine::selectAll(bool enable)
{
    selStart = 0;
    selEnd = enable ? static_cast<int>(data.size()) : 0;
    firstPos = 0;
    placeCursor(static_cast<int>(data.size()));
}

void TInputLine::placeCursor(int pos)
{
    const int len = static_cast<int>(data.size());
    curPos = std::clamp(pos, 0, len);
    // The text and the cell after it, where the insertion point may stand, fill the field
    // as far as they can.
    const int tw = std::max(1, textWidth());
    firstPos = std::clamp(firstPos, std::max(0, curPos - (tw - 1)), curPos);
    firstPos = std::min(firstPos, std::max(0, len + 1 - tw));
    drawView();
}

bool TInputLine::deleteSelection()
{
    if (selStart >= selEnd)
        return false;
    data.erase(static_cast<std::size_t>(selStart), static_cast<std::size_t>(selEnd - selStart));
    const int at = selStart;
    selStart = selEnd = 0;
    placeCursor(at);
    return true;
}

int TInputLine::wordLeft(int pos) const
{
    while (pos > 0 && !isWordChar(data[static_cast<std::size_t>(pos - 1)]))
        --pos;
    while (pos > 0 && isWordChar(data[static_cast<std::size_t>(pos - 1)]))
        --pos;
    return pos;
}

int TInputLine::wordRight(int pos) const
{
    const int len = static_cast<int>(data.size());
    while (pos < len && isWordChar(data[static_cast<std::size_t>(pos)]))
        ++pos;
    while (pos < len && !isWordChar(data[static_cast<std::size_t>(pos)]))
        ++pos;
    return pos;
}

bool TInputLine::handleKey(std::uint16_t keyCode, std::uint8_t charCode)
{
    const int len = static_cast<int>(data.size());
    int to = curPos;
    switch (ctrlToArrow(keyCode)) {
    case kbLeft: to = curPos - 1; break;
    case kbRight: to = curPos + 1; break;
    case kbHome: to = 0; break;
    case kbEnd: to = len; break;
    case kbCtrlLeft: to = wordLeft(curPos); break;
    case kbCtrlRight: to = wordRight(curPos); break;
    case kbBack:
        if (!deleteSelection() && curPos > 0) {
            data.erase(static_cast<std::size_t>(curPos - 1), 1);
            placeCursor(curPos - 1);
        }
        return true;
    case kbDel:
        if (!deleteSelection() && curPos < len) {
            data.erase(static_cast<std::size_t>(curPos), 1);
            placeCursor(curPos);
        }
        return true;
    default:
        if (charCode < 0x20)
            return false;
        deleteSelection();
        if (static_cast<int>(data.size()) < maxLen) {
            data.insert(static_cast<std::size_t>(curPos), 1, static_cast<char>(charCode));
            placeCursor(curPos + 1);
        }
        return true;
    }
    // A cursor key leaves the selected text as it is and only unselects it.
    selStart = selEnd = 0;
    placeCursor(to);
    return true;
}

void TInputLine::handleEvent(TEvent& event)
{
    TView::handleEvent(event);
    if (!(state & sfSelected))
        return;
    if (event.what == evKeyDown) {
        if (handleKey(event.keyDown.keyCode, event.keyDown.charCode))
            clearEvent(event);
    } else if (event.what == evMouseDown) {
        if (event.mouse.doubleClick) {
            selectAll(true);
            clearEvent(event);
            return;
        }
        // The insertion point follows the pointer while the button is held; held beyond an
        // end of the field, the text scrolls one character on each move or repeat.
        selStart = selEnd = 0;
        do {
            const int x = makeLocal(event.mouse.where).x;
            if (x < 1)
                placeCursor(firstPos - 1);
            else if (x >= size.x - 1 && static_cast<int>(data.size()) - firstPos > textWidth())
                placeCursor(firstPos + textWidth());
            else
                placeCursor(firstPos + x - 1);
        } while (mouseEvent(event, evMouseMove | evMouseAuto));
        clearEvent(event);
    }
}
