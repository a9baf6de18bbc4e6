#include "framework/list_viewer.h"

#include <cstring>

#include "framework/commands.h"
#include "framework/group.h"
#include "framework/keys.h"
#include "framework/scroll_bar.h"

TListViewer::TListViewer(const TRect& bounds, std::uint16_t aNumCols, TScrollBar* aHScrollBar,
                         TScrollBar* aVScrollBar)
    : TView(bounds), hScrollBar(aHScrollBar), vScrollBar(aVScrollBar),
      numCols(static_cast<short>(aNumCols ? aNumCols : 1))
{
    options |= ofFirstClick | ofSelectable;
    eventMask |= evBroadcast | evMouseWheel;
    if (vScrollBar) {
        int pgStep, arStep;
        if (numCols == 1) {
            pgStep = size.y - 1;
            arStep = 1;
        } else {
            // A page is all the columns and an arrow one whole column: 10 rows in 3 columns step
            // by 30 and 10.
            pgStep = size.y * numCols;
            arStep = size.y;
        }
        vScrollBar->setStep(pgStep, arStep);
    }
    if (hScrollBar)
        hScrollBar->setStep(size.x / numCols, 1);
}

TPalette TListViewer::getPalette() const
{
    // normal, focused, selected, divider (entries of the dialog's palette)
    static constexpr char p[] = {13, 14, 15, 16};
    return TPalette(p, sizeof p);
}

void TListViewer::getText(char* dest, short, short) { dest[0] = '\0'; }

bool TListViewer::isSelected(short item) { return item == focused; }

bool TListViewer::drawsOver(const TRect&) const { return size.x <= maxViewWidth; }

void TListViewer::draw()
{
    bool active = isFocused();
    auto normalColor = static_cast<std::uint8_t>(getColor(1));
    auto focusedColor = static_cast<std::uint8_t>(getColor(2));
    auto dividerColor = static_cast<std::uint8_t>(getColor(4));
    int indent = hScrollBar ? hScrollBar->value : 0;
    int colWidth = size.x / numCols + 1;
    char text[256];
    TDrawBuffer b(size.x);
    for (int i = 0; i < size.y; ++i) {
        for (int j = 0; j < numCols; ++j) {
            int item = j * size.y + i + topItem;
            int curCol = j * colWidth;
            std::uint8_t color =
                (active && focused == item && range > 0) ? focusedColor : normalColor;
            b.moveChar(curCol, ' ', color, colWidth);
            if (item < range) {
                text[0] = '\0';
                getText(text, static_cast<short>(item), 255);
                text[255] = '\0';
                b.moveText(curCol + 1, text, textStyle, color, indent, colWidth - 1);
            } else if (i == 0 && j == 0) {
                b.moveStr(curCol + 1, "<empty>", normalColor);
            }
            b.moveChar(curCol + colWidth - 1, '\xB3', dividerColor, 1);
        }
        writeLine(0, i, size.x, 1, b);
    }
    if (cursorOnFocus) {
        // On the first character of the focused entry, while it is in view.
        const int shown = focused - topItem;
        const bool inView = range > 0 && shown >= 0 && shown < size.y * numCols;
        state = static_cast<std::uint16_t>(inView ? state | sfCursorVis : state & ~sfCursorVis);
        if (inView)
            cursor = {shown / size.y * colWidth + 1, shown % size.y};
    }
}

void TListViewer::focusItem(short item)
{
    focused = item;
    if (vScrollBar)
        vScrollBar->setValue(item);
    else
        drawView();
    if (item < topItem) {
        topItem = numCols == 1 ? item : static_cast<short>(item - item % size.y);
    } else if (item >= topItem + size.y * numCols) {
        // One column scrolls just far enough to put the item on the last row. Several scroll by
        // whole columns: with 10 rows and 3 columns, item 47 gives topItem 20, its column being
        // the last shown.
        if (numCols == 1)
            topItem = static_cast<short>(item - size.y + 1);
        else
            topItem = static_cast<short>(item - item % size.y - size.y * (numCols - 1));
    }
    drawView();
}

void TListViewer::focusItemNum(short item)
{
    if (item < 0)
        item = 0;
    else if (item >= range && range > 0)
        item = static_cast<short>(range - 1);
    if (range != 0)
        focusItem(item);
}

// The broadcast carries the viewer and not the item number; the callers here pass focused, so a
// receiver can read it there.
void TListViewer::selectItem(short) { message(owner, evBroadcast, cmListItemSelected, this); }

void TListViewer::setRange(short aRange)
{
    // Set before the bar is touched, because handleBroadcast clamps the bar's value against range.
    range = aRange;
    if (focused >= aRange)
        focused = 0;
    if (vScrollBar)
        vScrollBar->setParams(focused, 0, aRange - 1, vScrollBar->pgStep, vScrollBar->arStep);
    drawView();
}

void TListViewer::handleKey(TEvent& event)
{
    if (event.keyDown.charCode == ' ' && focused < range) {
        selectItem(focused);
        focusItemNum(focused);
        clearEvent(event);
        return;
    }
    int newItem;
    // Results may lie outside the list, as focusItemNum clamps them. A key not used here returns
    // with the event uncleared, and so do left and right in a single column.
    switch (ctrlToArrow(event.keyDown.keyCode)) {
    case kbUp: newItem = focused - 1; break;
    case kbDown: newItem = focused + 1; break;
    case kbRight:
        if (numCols <= 1)
            return;
        newItem = focused + size.y;
        break;
    case kbLeft:
        if (numCols <= 1)
            return;
        newItem = focused - size.y;
        break;
    case kbPgDn: newItem = focused + size.y * numCols; break;
    case kbPgUp: newItem = focused - size.y * numCols; break;
    case kbHome: newItem = topItem; break;
    case kbEnd: newItem = topItem + size.y * numCols - 1; break;
    case kbCtrlPgDn: newItem = range - 1; break;
    case kbCtrlPgUp: newItem = 0; break;
    default: return;
    }
    focusItemNum(static_cast<short>(newItem));
    clearEvent(event);
}

void TListViewer::handleBroadcast(TEvent& event)
{
    if (!(options & ofSelectable))
        return;
    if (event.message.command == cmScrollBarClicked &&
        (event.message.infoPtr == hScrollBar || event.message.infoPtr == vScrollBar)) {
        select();
    } else if (event.message.command == cmScrollBarChanged) {
        if (vScrollBar && event.message.infoPtr == vScrollBar) {
            focusItemNum(static_cast<short>(vScrollBar->value));
            drawView();
        } else if (hScrollBar && event.message.infoPtr == hScrollBar) {
            drawView();
        }
    }
}

void TListViewer::handleWheel(TEvent& event)
{
    // A one-column list has nowhere to go sideways.
    if (event.mouse.wheel != mwUp && event.mouse.wheel != mwDown)
        return;
    focusItemNum(static_cast<short>(focused + (event.mouse.wheel == mwUp ? -1 : 1)));
    clearEvent(event);
}

void TListViewer::handleEvent(TEvent& event)
{
    TView::handleEvent(event);
    switch (event.what) {
    case evMouseDown: {
        // Follow the pointer while the button is held; a double click selects the item then
        // focused.
        int colWidth = size.x / numCols + 1;
        // Read before the loop, since mouseEvent overwrites event with each later move or repeat.
        bool dbl = event.mouse.doubleClick;
        int count = 0;
        do {
            TPoint m = makeLocal(event.mouse.where);
            if (mouseInView(event.mouse.where)) {
                // With 10 rows, columns 27 wide and topItem 20, a press at x 30, y 4 gives 4 + 10
                // * 1 + 20 = 34.
                focusItemNum(static_cast<short>(m.y + size.y * (m.x / colWidth) + topItem));
            } else if (event.what == evMouseAuto && ++count == 4) {
                // Outside the list it scrolls one step every fourth repeat.
                count = 0;
                focusItemNum(autoScrollItem(m));
            }
        } while (mouseEvent(event, evMouseMove | evMouseAuto));
        if (dbl && focused < range)
            selectItem(focused);
        clearEvent(event);
        break;
    }
    default: handleOtherEvent(event); break;
    }
}

void TListViewer::handleOtherEvent(TEvent& event)
{
    switch (event.what) {
    case evMouseWheel: handleWheel(event); break;
    case evKeyDown: handleKey(event); break;
    case evBroadcast: handleBroadcast(event); break;
    default: break;
    }
}

short TListViewer::autoScrollItem(TPoint m) const
{
    // A pointer over the list's own rows and columns leaves the item as it is. The result may fall
    // outside the range; focusItemNum clamps it.
    int item = focused;
    if (numCols == 1) {
        if (m.y < 0)
            item = focused - 1;
        else if (m.y >= size.y)
            item = focused + 1;
    } else if (m.x < 0) {
        item = focused - size.y;
    } else if (m.x >= size.x) {
        item = focused + size.y;
    } else if (m.y < 0) {
        // Above several columns it goes to the top of the focused column: with 10 rows, item 37
        // gives 30.
        item = focused - focused % size.y;
    } else if (m.y > size.y) {
        item = focused - focused % size.y + size.y - 1;
    }
    return static_cast<short>(item);
}
