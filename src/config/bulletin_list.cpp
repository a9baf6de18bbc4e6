#include "config/bulletin_list.h"

#include <cstring>

#include "framework/scroll_bar.h"

TBulletinList::TBulletinList(const TRect& bounds, std::uint16_t aNumCols, TScrollBar* aVScrollBar,
                             const char* configPath)
    : TListViewer(bounds, aNumCols, nullptr, aVScrollBar)
{
    entryCount = 0;
    BuildArray(configPath);
    itemCount = entryCount;
    setRange(itemCount);
    // One position more than there are entries, set behind the bar's back (no redraw): moving
    // the bar to the last position focuses the last entry, which puts the bar back one short.
    vScrollBar->maxVal = itemCount;
}

TBulletinList::~TBulletinList() = default;

void TBulletinList::getText(char* dest, short item, short)
{
    // A title has at most 55 characters and the list draws through a buffer of 256.
    std::strcpy(dest, titles[item]);
}

void TBulletinList::handleEvent(TEvent& event)
{
    // The list's mouse handling replaces the framework list's, which handleOtherEvent shares.
    TView::handleEvent(event);  // NOLINT(bugprone-parent-virtual-call)
    switch (event.what) {
    case evMouseDown: {
        const int colWidth = size.x / numCols + 1;
        auto itemAt = [&](TPoint m) {
            return static_cast<short>(m.y + size.y * (m.x / colWidth) + topItem);
        };
        short oldItem = focused;
        short newItem = itemAt(makeLocal(event.mouse.where));
        int autoCount = 0;
        do {
            if (newItem != oldItem)
                focusItemNum(newItem);
            oldItem = newItem;
            // Unlike the framework's list, the second press of a double click selects at once,
            // the item under the pointer, without waiting for the release.
            if (event.mouse.doubleClick && range > focused) {
                selectItem(focused);
                break;
            }
            TPoint m = makeLocal(event.mouse.where);
            if (mouseInView(event.mouse.where)) {
                newItem = itemAt(m);
            } else if (event.what == evMouseAuto && ++autoCount == 4) {
                // Outside the list it scrolls one step on every fourth repeat.
                autoCount = 0;
                newItem = autoScrollItem(m);
            }
        } while (mouseEvent(event, evMouseMove | evMouseAuto));
        focusItemNum(newItem);
        clearEvent(event);
        break;
    }
    default:
        handleOtherEvent(event);
        // A letter or digit that the list's own keys left alone moves to the next entry
        // that begins with it.
        if (event.what == evKeyDown) {
            short next = nextEntryStartingWith(titles, entryCount, focused,
                                               static_cast<char>(event.keyDown.charCode));
            if (next >= 0) {
                focusItemNum(next);
                clearEvent(event);
            }
        }
        break;
    }
}

short nextEntryStartingWith(const char (*titles)[BulletinTable::titleSize], int count, int focused,
                            char c)
{
    auto lower = [](unsigned char ch) { return ch >= 'A' && ch <= 'Z' ? ch + 32 : ch; };
    const auto key = static_cast<unsigned char>(c);
    if (!((key >= '0' && key <= '9') || (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z')))
        return -1;
    for (int n = 1; n <= count; ++n) {
        const int i = (focused + n) % count;
        const char* t = titles[i];
        while (*t == ' ' || *t == '\t')
            ++t;
        if (lower(static_cast<unsigned char>(*t)) == lower(key))
            return static_cast<short>(i);
    }
    return -1;
}
