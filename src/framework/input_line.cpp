#include "framework/input_line.h"

#include <algorithm>
#include <cctype>

#include "framework/keys.h"
#include "platform/text_decoding.h"

namespace {
using platform::Glyph;

// Letters, digits, the underscore, every glyph of the upper half (CP437's accented letters)
// and every other character but Unicode's punctuation blocks.
bool isWordChar(Glyph g)
{
    if (g < 0x80)
        return g == '_' || std::isalnum(static_cast<unsigned char>(g));
    if (g < platform::kGlyphUnicode)
        return true;
    const Glyph c = (g & ~platform::kGlyphWide) - platform::kGlyphUnicode;
    return !(c >= 0x2000 && c <= 0x206F) && !(c >= 0x3000 && c <= 0x303F);
}
}  // namespace

TInputLine::TInputLine(const TRect& bounds, int aMaxLen)
    : TView(bounds), maxLen(std::max(0, aMaxLen))
{
    state |= sfCursorVis;
    options |= ofSelectable | ofFirstClick;
    cursor = {1, 0};  // after the empty text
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
    const int end = std::min(width, 1 + textWidth());
    int x = 1;
    for (int i = firstPos; i < len && x < end; ++i) {
        const Glyph g = data[static_cast<std::size_t>(i)];
        const auto attr = i >= selStart && i < selEnd ? selColor : color;
        b.putAttribute(x, attr);
        if (platform::isWide(g) && x + 1 >= end)
            break;  // cut by the field's end: a blank
        x += b.putGlyph(x, g, attr);
    }
    if (firstPos > 0) {
        b.putChar(0, '\x11');  // ◄
        b.putAttribute(0, arrowColor);
    }
    if (columns(firstPos, len) > textWidth() && width > 1) {
        b.putChar(width - 1, '\x10');  // ►
        b.putAttribute(width - 1, arrowColor);
    }
    writeLine(0, 0, width, size.y, b);
}

void TInputLine::setState(std::uint16_t aState, bool enable)
{
    TView::setState(aState, enable);
    if (aState == sfSelected)
        selectAll(enable);
}

void TInputLine::setData(std::string_view text)
{
    const std::string_view kept = text.substr(0, static_cast<std::size_t>(maxLen));
    data.assign(kept.begin(), kept.end());
    for (Glyph& g : data)
        g &= 0xFF;  // from char, which may be signed
    firstPos = 0;
    selectAll(true);
}

std::string TInputLine::getData() const
{
    std::string text;
    for (Glyph g : data)
        if (g < platform::kGlyphUnicode)
            text += static_cast<char>(g);
    return text;
}

void TInputLine::setGlyphs(std::span<const Glyph> text)
{
    data.assign(text.begin(), text.begin() + std::min<std::ptrdiff_t>(std::ssize(text), maxLen));
    firstPos = 0;
    selectAll(true);
}

int TInputLine::columns(int from, int to) const
{
    int n = 0;
    for (int i = std::max(from, 0); i < to && i < static_cast<int>(data.size()); ++i)
        n += platform::isWide(data[static_cast<std::size_t>(i)]) ? 2 : 1;
    return n;
}

int TInputLine::charAtColumn(int column) const
{
    const int len = static_cast<int>(data.size());
    int i = firstPos;
    for (int x = 0; i < len; ++i) {
        x += platform::isWide(data[static_cast<std::size_t>(i)]) ? 2 : 1;
        if (x > column)
            break;
    }
    return i;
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
    firstPos = std::clamp(firstPos, 0, curPos);
    while (firstPos < curPos && columns(firstPos, curPos) > tw - 1)
        ++firstPos;
    while (firstPos > 0 && columns(firstPos - 1, len) + 1 <= tw)
        --firstPos;
    // Placed here, not when drawn: a paint may leave the field undrawn.
    cursor = {columns(firstPos, curPos) + 1, 0};
    drawView();
}

bool TInputLine::deleteSelection()
{
    if (selStart >= selEnd)
        return false;
    data.erase(data.begin() + selStart, data.begin() + selEnd);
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

void TInputLine::insertChar(Glyph g)
{
    deleteSelection();
    if (static_cast<int>(data.size()) < maxLen) {
        data.insert(data.begin() + curPos, g);
        placeCursor(curPos + 1);
    }
}

bool TInputLine::handleKey(const KeyDownEvent& key)
{
    const int len = static_cast<int>(data.size());
    int to = 0;  // set by every cursor key below
    switch (ctrlToArrow(key.keyCode)) {
    case kbLeft: to = curPos - 1; break;
    case kbRight: to = curPos + 1; break;
    case kbHome: to = 0; break;
    case kbEnd: to = len; break;
    case kbCtrlLeft: to = wordLeft(curPos); break;
    case kbCtrlRight: to = wordRight(curPos); break;
    case kbBack:
        if (!deleteSelection() && curPos > 0) {
            data.erase(data.begin() + (curPos - 1));
            placeCursor(curPos - 1);
        }
        return true;
    case kbDel:
        if (!deleteSelection() && curPos < len) {
            data.erase(data.begin() + curPos);
            placeCursor(curPos);
        }
        return true;
    case 0:
        // A character that CP437 lacks; a combining mark has no cell of its own to go in.
        if (key.unicode == 0)
            return false;
        if (const int w = platform::charWidth(key.unicode); w > 0)
            insertChar(platform::glyphOf(platform::shownChar(key.unicode), w == 2));
        return true;
    default:
        if (key.charCode < 0x20)
            return false;
        insertChar(key.charCode);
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
        if (handleKey(event.keyDown))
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
            else if (x >= size.x - 1 &&
                     columns(firstPos, static_cast<int>(data.size())) > textWidth())
                placeCursor(charAtColumn(textWidth()));
            else
                placeCursor(charAtColumn(x - 1));
        } while (mouseEvent(event, evMouseMove | evMouseAuto));
        clearEvent(event);
    }
}
