#include "framework/window.h"

#include "framework/commands.h"
#include "framework/frame.h"
#include "framework/program.h"
#include "framework/scroll_bar.h"

TWindow::TWindow(const TRect& bounds, const char* aTitle, short aNumber)
    : TWindowInit(&TWindow::initFrame), TGroup(bounds), zoomRect(getBounds()), number(aNumber),
      title(aTitle ? aTitle : "")
{
    state |= sfShadow;
    options |= ofSelectable | ofTopSelect;
    // A window keeps its place and size when the terminal changes size; a terminal too small
    // for it cuts it off.
    growMode = 0;
    if (createFrame && (frame = createFrame(getExtent())) != nullptr)
        insert(frame);
}

TFrame* TWindow::initFrame(TRect r) { return new TFrame(r); }

TPalette TWindow::getPalette() const
{
    // frame passive, frame active, frame icons, scroll bar page, scroll bar controls,
    // scroller text, scroller selected text, reserved
    static constexpr char p[] = {appColor::blueWindow,     appColor::blueWindow + 1,
                                 appColor::blueWindow + 2, appColor::blueWindow + 3,
                                 appColor::blueWindow + 4, appColor::blueWindow + 5,
                                 appColor::blueWindow + 6, appColor::blueWindow + 7};
    return TPalette(p, sizeof p);
}

const char* TWindow::getTitle(short) const { return title.c_str(); }

void TWindow::sizeLimits(TPoint& min, TPoint& max)
{
    TView::sizeLimits(min, max);
    min = minWinSize;
}

void TWindow::calcBounds(TRect& bounds)
{
    // A zoomed window (one placed over its owner's whole extent) goes on filling its owner.
    if (owner && (flags & wfZoom) && designedBounds() == TRect(TPoint{0, 0}, designedOwnerSize())) {
        bounds = owner->getExtent();
        return;
    }
    TGroup::calcBounds(bounds);
}

void TWindow::close()
{
    if (valid(cmClose))
        destroy(this);
}

void TWindow::zoom()
{
    TPoint min, max;
    sizeLimits(min, max);
    if (!(size == max)) {
        zoomRect = getBounds();
        locate(TRect(0, 0, max.x, max.y));
    } else {
        locate(zoomRect);
    }
}

void TWindow::handleEvent(TEvent& event)
{
    TGroup::handleEvent(event);
    if (event.what != evCommand)
        return;
    void* info = event.message.infoPtr;
    switch (event.message.command) {
    case cmClose:
        if ((flags & wfClose) && (info == nullptr || info == this)) {
            clearEvent(event);
            if (!(state & sfModal)) {
                close();
            } else {
                // A modal window is closed by ending its run, which its caller sees as a cancel.
                TEvent e;
                e.setCommand(evCommand, cmCancel, nullptr);
                putEvent(e);
            }
        }
        break;
    case cmZoom:
        if ((flags & wfZoom) && (info == nullptr || info == this)) {
            zoom();
            clearEvent(event);
        }
        break;
    default: break;
    }
}

TScrollBar* TWindow::standardScrollBar(std::uint16_t aOptions)
{
    TRect r = getExtent();
    if (aOptions & sbVertical)
        r = TRect(r.b.x - 1, r.a.y + 1, r.b.x, r.b.y - 1);
    else
        r = TRect(r.a.x + 2, r.b.y - 1, r.b.x - 2, r.b.y);
    auto* s = new TScrollBar(r);
    insert(s);
    if (aOptions & sbHandleKeyboard)
        s->options |= ofPostProcess;
    return s;
}
