/*
 * Draws a window's border and background and turns presses on the border into commands or drags.
 * Drawing builds each row in one buffer and writes it out; on the top row the icons and the number
 * go first, as the cells they take narrow the room for the title. The mouse code tests fixed
 * columns that must match those where the icons are drawn, so a change to one needs the same
 * change in the other.
 */
#include "framework/frame.h"

#include <algorithm>
#include <string>

#include "framework/commands.h"
#include "framework/window.h"

namespace {
// Border characters: single line (passive) and double line (active).
struct Border {
    char tl, h, tr, v, bl, br;
};
constexpr Border passive{'\xDA', '\xC4', '\xBF', '\xB3', '\xC0', '\xD9'};
constexpr Border active{'\xC9', '\xCD', '\xBB', '\xBA', '\xC8', '\xBC'};
constexpr const char* closeIcon = "[\xFE]";   // [■]
constexpr const char* zoomIcon = "[\x18]";    // [↑]
constexpr const char* unzoomIcon = "[\x12]";  // [↕]
}  // namespace

TFrame::TFrame(const TRect& bounds) : TView(bounds)
{
    growMode = gfGrowHiX | gfGrowHiY;
    eventMask |= evBroadcast;
}

TPalette TFrame::getPalette() const
{
    // passive frame, passive title, active frame, active title, icons
    static constexpr char p[] = {1, 1, 2, 2, 3};
    return TPalette(p, sizeof p);
}

void TFrame::draw()
{
    TWindow* w = owner ? owner->asWindow() : nullptr;
    // A window being dragged counts as inactive, so it shows the single-line border and loses its
    // icons until the drag ends.
    bool isActive = owner && (owner->state & sfSelected) && !(owner->state & sfDragging);
    const Border& bd = isActive ? active : passive;
    auto cFrame = static_cast<std::uint8_t>(getColor(isActive ? 3 : 1));
    auto cTitle = static_cast<std::uint8_t>(getColor(isActive ? 4 : 2));
    auto cIcon = static_cast<std::uint8_t>(getColor(isActive ? 5 : 1));
    int width = size.x;
    TDrawBuffer b(width);

    // Top border: corners, close icon, title, number, zoom icon.
    b.moveChar(0, bd.h, cFrame, width);
    b.putChar(0, bd.tl);
    b.putChar(width - 1, bd.tr);
    int iconLeft = 0;
    int iconRight = width;
    if (w && isActive && (w->flags & wfClose) && width >= 6) {
        b.moveStr(2, closeIcon, cIcon);
        iconLeft = 5;
    }
    // From width 10 on, the zoom icon starts at column 5 or later and so clears the close icon in
    // columns 2 to 4.
    if (w && isActive && (w->flags & wfZoom) && width >= 10) {
        // No flag records the zoom here: a window as large as its owner counts as zoomed, however
        // it got that size.
        bool zoomed = owner->owner && owner->size == owner->owner->size;
        b.moveStr(width - 5, zoomed ? unzoomIcon : zoomIcon, cIcon);
        iconRight = width - 5;
    }
    if (w && w->number > 0 && w->number < 10) {
        // At width 20 the number stands in column 13 beside a zoom icon in 15 to 17, or in column
        // 17 without the icon.
        int pos = iconRight == width ? width - 3 : iconRight - 2;
        if (pos > iconLeft)
            b.putChar(pos, static_cast<char>('0' + w->number));
        iconRight = pos;
    }
    if (w) {
        std::string t = w->getTitle(static_cast<short>(width - 10));
        if (!t.empty()) {
            int room = std::max(0, iconRight - iconLeft - 4);
            if (static_cast<int>(t.size()) > room)
                t.resize(static_cast<std::size_t>(room));
            if (!t.empty()) {
                // The length counts a blank on each side: at width 30 a title of 4 characters
                // gives 6, so the blank goes in column 12 and the text in 13 to 16.
                int l = static_cast<int>(t.size()) + 2;
                int x = std::max(iconLeft + 1, (width - l) / 2);
                b.putChar(x, ' ');
                b.moveStr(x + 1, t, cTitle);
                b.putChar(x + l - 1, ' ');
            }
        }
    }
    writeLine(0, 0, width, 1, b);

    // Sides with the window's background between them.
    b.moveChar(0, ' ', cFrame, width);
    b.putChar(0, bd.v);
    b.putChar(width - 1, bd.v);
    for (int y = 1; y < size.y - 1; ++y)
        writeLine(0, y, width, 1, b);

    // Bottom border with the resize corner of a window that can grow.
    if (size.y > 1) {
        b.moveChar(0, bd.h, cFrame, width);
        b.putChar(0, bd.bl);
        b.putChar(width - 1, bd.br);
        if (w && isActive && (w->flags & wfGrow) && width >= 4) {
            // The corner takes single-line glyphs within the double border; handleEvent starts a
            // resize from these same two cells.
            b.moveChar(width - 2, '\xC4', cIcon, 1);
            b.moveChar(width - 1, '\xD9', cIcon, 1);
        }
        writeLine(0, size.y - 1, width, 1, b);
    }
}

// Every row, border to border.
bool TFrame::drawsOver(const TRect&) const { return size.x <= maxViewWidth; }

void TFrame::handleEvent(TEvent& event)
{
    TView::handleEvent(event);
    TWindow* w = owner ? owner->asWindow() : nullptr;
    if (!w || event.what != evMouseDown)
        return;
    TPoint mouse = makeLocal(event.mouse.where);
    if (mouse.y == 0) {
        if ((w->flags & wfClose) && (w->state & sfSelected) && mouse.x >= 2 && mouse.x <= 4) {
            // The close icon acts when the button is released over it.
            do {
                // Worked out again on each pass, so after the loop it holds the last place seen,
                // and sliding off the icon before the release cancels the close.
                mouse = makeLocal(event.mouse.where);
            } while (mouseEvent(event, evMouseMove));
            if (mouse.y == 0 && mouse.x >= 2 && mouse.x <= 4) {
                TEvent e;
                e.setCommand(evCommand, cmClose, owner);
                putEvent(e);
            }
            clearEvent(event);
            return;
        }
        // Tested before the move below, or a press on the icon would start a drag; a double click
        // elsewhere on the top row zooms too.
        if ((w->flags & wfZoom) && (w->state & sfSelected) &&
            ((mouse.x >= size.x - 5 && mouse.x <= size.x - 3) || event.mouse.doubleClick)) {
            TEvent e;
            e.setCommand(evCommand, cmZoom, owner);
            putEvent(e);
            clearEvent(event);
            return;
        }
        if (w->flags & wfMove) {
            TPoint min, max;
            w->sizeLimits(min, max);
            // A window without an owner gets an empty rectangle as its limits.
            TRect limits = w->owner ? w->owner->getExtent() : TRect(0, 0, 0, 0);
            w->dragView(event, static_cast<std::uint8_t>(dmDragMove | w->dragMode), limits, min,
                        max);
            clearEvent(event);
            return;
        }
    } else if ((w->flags & wfGrow) && (w->state & sfSelected) && mouse.x >= size.x - 2 &&
               mouse.y >= size.y - 1) {
        TPoint min, max;
        w->sizeLimits(min, max);
        TRect limits = w->owner ? w->owner->getExtent() : TRect(0, 0, 0, 0);
        w->dragView(event, static_cast<std::uint8_t>(dmDragGrow | w->dragMode), limits, min, max);
        clearEvent(event);
    }
}
