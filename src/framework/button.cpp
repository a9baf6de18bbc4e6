#include "framework/button.h"

#include <cctype>

#include "framework/commands.h"
#include "framework/group.h"
#include "framework/keys.h"

TButton::TButton(const TRect& bounds, const char* aTitle, std::uint16_t aCommand,
                 std::uint16_t aFlags)
    : TView(bounds), title(aTitle ? aTitle : ""), command(aCommand), flags(aFlags),
      amDefault((aFlags & bfDefault) != 0)
{
    // Pre- and post-processing let the button see keys meant for another focused view; handleEvent
    // tells the passes apart by owner->phase.
    options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
    eventMask |= evBroadcast;
}

TPalette TButton::getPalette() const
{
    // normal, default, selected, disabled, shortcut (x3), shadow
    static constexpr char p[] = {7, 8, 9, 10, 11, 11, 11, 12};
    return TPalette(p, sizeof p);
}

char TButton::hotKey() const
{
    // The character after the first tilde, in upper case: "~O~K" gives 'O'. 0 means no hot key.
    auto t = title.find('~');
    if (t == std::string::npos || t + 1 >= title.size())
        return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(title[t + 1])));
}

void TButton::draw()
{
    std::uint16_t cButton;
    if (state & sfDisabled)
        cButton = getColor(0x0404);
    else if (state & sfSelected)
        cButton = getColor(0x0703);
    else if (amDefault)
        cButton = getColor(0x0602);
    else
        cButton = getColor(0x0501);
    auto cShadow = static_cast<std::uint8_t>(getColor(8));
    int s = size.x - 1;
    int titleRow = size.y / 2 - 1;
    TDrawBuffer b;
    for (int y = 0; y <= size.y - 2; ++y) {
        b.moveChar(0, ' ', static_cast<std::uint8_t>(cButton), size.x);
        b.putAttribute(0, cShadow);
        b.putAttribute(s, cShadow);
        b.putChar(s, static_cast<char>(y == 0 ? 0xDC : 0xDB));  // ▄ then █
        if (y == titleRow && !title.empty()) {
            int l = cstrlen(title);
            int width = s - 1;
            int indent = (flags & bfLeftJust) ? 1 : (width - l) / 2;
            if (indent < 0)
                indent = 0;
            b.moveCStr(1 + indent, title, cButton);
            if (cursorOnFocus) {
                // On the title's first character.
                state |= sfCursorVis;
                cursor = {1 + indent, y};
            }
        }
        writeLine(0, y, size.x, 1, b);
    }
    b.moveChar(0, ' ', cShadow, 2);
    b.moveChar(2, static_cast<char>(0xDF), cShadow, s - 1);  // ▀
    writeLine(0, size.y - 1, size.x, 1, b);
}

void TButton::setState(std::uint16_t aState, bool enable)
{
    const bool wasSelected = (state & sfSelected) != 0;
    TView::setState(aState, enable);
    // Comparing before and after keeps a repeated call from broadcasting again.
    const bool selected = (state & sfSelected) != 0;
    // With the focus on it, Enter presses this button rather than the dialog's default one.
    if (!(flags & bfDefault) && (aState & sfSelected) && selected != wasSelected && owner) {
        message(owner, evBroadcast, selected ? cmGrabDefault : cmReleaseDefault, this);
        amDefault = selected;
        drawView();
    }
}

void TButton::press()
{
    if (flags & bfBroadcast) {
        message(owner, evBroadcast, command, this);
    } else {
        // Queued rather than handled here, so the current event is finished first.
        TEvent e;
        e.setCommand(evCommand, command, this);
        putEvent(e);
    }
}

void TButton::handleEvent(TEvent& event)
{
    // Only the face counts as a hit, not the shadow: for 10 by 2 cells, columns 1 to 8 of row 0.
    TRect clickRect = getExtent();
    clickRect.a.x++;
    clickRect.b.x--;
    clickRect.b.y--;
    if (event.what == evMouseDown) {
        if (state & sfDisabled) {
            clearEvent(event);
            return;
        }
        if (!(state & sfSelected) && (options & ofSelectable))
            select();
        // It looks the same while held; it acts when the button is released over it.
        while (mouseEvent(event, evMouseMove))
            continue;
        if (clickRect.contains(makeLocal(event.mouse.where)))
            press();
        clearEvent(event);
        return;
    }
    TView::handleEvent(event);
    switch (event.what) {
    case evKeyDown: {
        char c = hotKey();
        // The bare letter counts only in the post-process phase, after the focused view had its
        // chance to take it as typed text; Alt with the letter works in any phase.
        bool isHot =
            c != 0 &&
            (event.keyDown.keyCode == getAltCode(c) ||
             (owner && owner->phase == phPostProcess && std::toupper(event.keyDown.charCode) == c));
        bool isSpace = (state & sfSelected) && owner && owner->phase == phFocused &&
                       event.keyDown.charCode == ' ';
        if (isHot || isSpace) {
            press();
            clearEvent(event);
        }
        break;
    }
    case evBroadcast:
        if (event.message.command == cmDefault && amDefault && !(state & sfDisabled)) {
            press();
            clearEvent(event);
        } else if ((flags & bfDefault) && event.message.infoPtr != this &&
                   (event.message.command == cmGrabDefault ||
                    event.message.command == cmReleaseDefault)) {
            // Grab clears the flag, release restores it.
            amDefault = event.message.command == cmReleaseDefault;
            drawView();
        }
        break;
    default: break;
    }
}
