/*
 * Shows a row of key hints and turns a click on one, or its key, into a command. The constructor
 * picks one definition from a chain, and drawing, hit testing and key lookup all walk that
 * definition's items. The chain is built with the two operators + and belongs to the line from
 * then on.
 */
#include "framework/status_line.h"

#include "framework/program.h"

TStatusItem::TStatusItem(const char* aText, std::uint16_t aKeyCode, std::uint16_t aCommand,
                         TStatusItem* aNext)
    : next(aNext), text(aText ? aText : ""), keyCode(aKeyCode), command(aCommand)
{}

TStatusDef::TStatusDef(std::uint16_t aMin, std::uint16_t aMax, TStatusItem* someItems,
                       TStatusDef* aNext)
    : next(aNext), min(aMin), max(aMax), items(someItems)
{}

TStatusDef& operator+(TStatusDef& s1, TStatusItem& s2)
{
    // The item goes to the last definition of the chain, not to s1 itself. As s1 is returned, a
    // sum such as def1 + item1 + def2 + item2 gives item2 to def2.
    TStatusDef* def = &s1;
    while (def->next)
        def = def->next;
    if (!def->items) {
        def->items = &s2;
    } else {
        TStatusItem* cur = def->items;
        while (cur->next)
            cur = cur->next;
        cur->next = &s2;
    }
    return s1;
}

TStatusDef& operator+(TStatusDef& s1, TStatusDef& s2)
{
    TStatusDef* def = &s1;
    while (def->next)
        def = def->next;
    def->next = &s2;
    return s1;
}

TStatusLine::TStatusLine(const TRect& bounds, TStatusDef& aDefs) : TView(bounds), defs(&aDefs)
{
    growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
    // Lets the line see keys before the focused view does, so that its shortcuts work wherever the
    // focus is.
    options |= ofPreProcess;
    eventMask |= evBroadcast;
    // The items shown are those of the first definition covering the line's help context,
    // chosen once here: the line does not follow later changes of context.
    for (TStatusDef* d = defs; d; d = d->next)
        if (d->min <= helpCtx && helpCtx <= d->max) {
            items = d->items;
            break;
        }
}

TStatusLine::~TStatusLine()
{
    // Deletes every definition and item one by one, so each must come from its own new and belong
    // to no other chain. items points into this chain and needs no delete of its own.
    for (TStatusDef* d = defs; d;) {
        for (TStatusItem* i = d->items; i;) {
            TStatusItem* n = i->next;
            delete i;
            i = n;
        }
        TStatusDef* n = d->next;
        delete d;
        d = n;
    }
}

TPalette TStatusLine::getPalette() const
{
    static constexpr char p[] = {appColor::barNormal, appColor::barDisabled, appColor::barShortcut,
                                 appColor::barSelected, appColor::barSelectedShortcut};
    return TPalette(p, sizeof p);
}

void TStatusLine::draw() { drawSelect(highlighted_); }

void TStatusLine::drawSelect(const TStatusItem* selected)
{
    // The low byte selects the palette entry for plain text, the high byte the one for the part
    // between ~ marks. The casts to 8 bits below take the plain colour for the blanks.
    auto normal = static_cast<std::uint16_t>(getColor(0x0301));
    auto select = static_cast<std::uint16_t>(getColor(0x0504));
    TDrawBuffer b;
    b.moveChar(0, ' ', static_cast<std::uint8_t>(normal), size.x);
    int x = 0;
    for (const TStatusItem* t = items; t; t = t->next) {
        // An item without text takes no space on the row, but its key still works in handleEvent.
        if (t->text.empty())
            continue;
        int l = cstrlen(t->text);
        // An item fills l + 2 cells, a blank on each side. In a row of 20, one of length 7 at x 12
        // is still drawn, only its last blank falling outside; length 8 is left out, and so are
        // all items after it.
        if (x + l < size.x) {
            std::uint16_t color = t == selected ? select : normal;
            b.moveChar(x, ' ', static_cast<std::uint8_t>(color), 1);
            b.moveCStr(x + 1, t->text, color);
            b.moveChar(x + l + 1, ' ', static_cast<std::uint8_t>(color), 1);
        }
        x += l + 2;
    }
    writeLine(0, 0, size.x, 1, b);
}

TStatusItem* TStatusLine::itemAt(TPoint local) const
{
    if (local.y != 0)
        return nullptr;
    int x = 0;
    for (TStatusItem* t = items; t; t = t->next) {
        if (t->text.empty())
            continue;
        int l = cstrlen(t->text);
        // Must use the same widths and the same fit test as drawSelect, so that a click cannot
        // choose an item that is not drawn.
        if (local.x >= x && local.x < x + l + 2)
            return x + l < size.x ? t : nullptr;
        x += l + 2;
    }
    return nullptr;
}

void TStatusLine::handleEvent(TEvent& event)
{
    TView::handleEvent(event);
    if (event.what == evMouseDown) {
        // Track the press; the item under the pointer at the release is the one chosen.
        TStatusItem* t = nullptr;
        do {
            TPoint mouse = makeLocal(event.mouse.where);
            t = itemAt(mouse);
            if (t != highlighted_) {
                highlighted_ = t;
                drawView();
            }
        } while (mouseEvent(event, evMouseMove));
        highlighted_ = nullptr;
        drawView();
        // t is null when the button was released off the items, which cancels the choice.
        if (t) {
            TEvent command;
            command.setCommand(evCommand, t->command, nullptr);
            putEvent(command);
        }
        clearEvent(event);
    } else if (event.what == evKeyDown) {
        for (const TStatusItem* t = items; t; t = t->next) {
            if (t->keyCode != 0 && event.keyDown.keyCode == t->keyCode) {
                // The key event itself becomes the command and is not cleared, so it travels on to
                // the other views; a click queues a new event instead. The first item with the key
                // wins, and key code 0 means no key.
                event.setCommand(evCommand, t->command, nullptr);
                return;
            }
        }
    }
}
