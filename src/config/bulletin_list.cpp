#include "config/bulletin_list.h"

#include <cstring>
#include <string>

#include "config/error_box.h"
#include "framework/scroll_bar.h"
#include "platform/clock.h"
#include "platform/process_exit.h"
#include "platform/settings.h"

TBulletinList::TBulletinList(const TRect& bounds, std::uint16_t aNumCols, TScrollBar* aVScrollBar,
                             const char* configPath)
    : TListViewer(bounds, aNumCols, nullptr, aVScrollBar)
{
    BuildArray(configPath);
    itemCount = entries.count;
    setRange(itemCount);
    // One position more than there are entries, set behind the bar's back (no redraw): moving
    // the bar to the last position focuses the last entry, which puts the bar back one short.
    vScrollBar->maxVal = itemCount;
}

TBulletinList::~TBulletinList() = default;

void TBulletinList::BuildArray(const char* configPath)
{
    const ConfigRead read = readConfig(configPath, platform::todayYYYYMMDD());
    if (read.fault) {
        // Every fault is fatal: the dialog first, then the end of the program.
        const ConfigFault& f = *read.fault;
        showConfigError(f.status, static_cast<std::uint16_t>(f.kind), f.field);
        platform::exitProgram(1);
    }
    entries = read.entries;
    textStyle.charset = platform::charsetForFile(platform::settings().charset, configPath);
}

void TBulletinList::showConfigError(std::int16_t status, std::uint16_t kind, const char* fieldName)
{
    const bool open = kind == static_cast<std::uint16_t>(ConfigFaultKind::open);
    showErrorBox(
        TRect(20, 6, 60, 19),
        {"Error reading config.",
         "Line No: " + std::to_string(status),
         "Module:BuildArray",
         open ? "Error on Open" : std::string("Error on field: ") + (fieldName ? fieldName : ""),
         28,
         {}});
}

void TBulletinList::getText(char* dest, short item, short)
{
    // A title has at most 55 characters and the list draws through a buffer of 256.
    std::strcpy(dest, entries.titles[item]);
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
            short next = nextEntryStartingWith(entries.titles, entries.count, focused,
                                               static_cast<char>(event.keyDown.charCode));
            if (next >= 0) {
                focusItemNum(next);
                clearEvent(event);
            }
        }
        break;
    }
}

short nextEntryStartingWith(const char (*titles)[BulletinEntries::titleSize], int count,
                            int focused, char c)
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
