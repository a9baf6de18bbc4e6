#include "framework/scroller.h"

#include "framework/commands.h"
#include "framework/scroll_bar.h"

TScroller::TScroller(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar)
    : TView(bounds), hScrollBar(aHScrollBar), vScrollBar(aVScrollBar)
{
    options |= ofSelectable;
    eventMask |= evBroadcast | evMouseWheel;
    if (cursorOnFocus)
        state |= sfCursorVis;  // on the first row's first cell, where reading starts
}

TPalette TScroller::getPalette() const
{
    // normal text, selected text
    static constexpr char p[] = {6, 7};
    return TPalette(p, sizeof p);
}

void TScroller::changeBounds(const TRect& bounds)
{
    // With 100 rows, height 20 and delta.y 80, growing to height 50 cuts delta.y to 50. Shrinking
    // back finds delta equal to leftBySize_, keeps wanted_ at 80 and returns there.
    if (!sized_ || !(delta == leftBySize_))
        wanted_ = delta;
    setBounds(bounds);
    // The bars' ranges and page steps depend on the size.
    if (hScrollBar)
        hScrollBar->setParams(wanted_.x, 0, limit.x - size.x, size.x - 1, hScrollBar->arStep);
    if (vScrollBar)
        vScrollBar->setParams(wanted_.y, 0, limit.y - size.y, size.y - 1, vScrollBar->arStep);
    // Does nothing more if the bars' broadcasts have already updated delta; leftBySize_ must be
    // taken after it.
    scrollDraw();
    leftBySize_ = delta;
    sized_ = true;
    drawView();
}

void TScroller::setLimit(int x, int y)
{
    limit = {x, y};
    if (hScrollBar)
        hScrollBar->setParams(hScrollBar->value, 0, x - size.x, size.x - 1, hScrollBar->arStep);
    if (vScrollBar)
        vScrollBar->setParams(vScrollBar->value, 0, y - size.y, size.y - 1, vScrollBar->arStep);
    scrollDraw();
}

void TScroller::scrollTo(int x, int y)
{
    if (hScrollBar)
        hScrollBar->setValue(x);
    if (vScrollBar)
        vScrollBar->setValue(y);
}

void TScroller::scrollDraw()
{
    TPoint d{hScrollBar ? hScrollBar->value : 0, vScrollBar ? vScrollBar->value : 0};
    if (!(d == delta)) {
        const TPoint was = delta;
        delta = d;
        // A sideways move changes the content of every row, so only a purely vertical one can
        // reuse drawn rows.
        if (rowsFollowDelta && d.x == was.x)
            drawMoved(d.y - was.y);
        else
            drawView();
    }
}

void TScroller::handleEvent(TEvent& event)
{
    TView::handleEvent(event);
    if (event.what == evBroadcast && event.message.command == cmScrollBarChanged &&
        (event.message.infoPtr == hScrollBar || event.message.infoPtr == vScrollBar)) {
        scrollDraw();
    } else if (event.what == evMouseWheel) {
        const std::uint8_t w = event.mouse.wheel;
        if ((w == mwUp || w == mwDown) && vScrollBar) {
            scrollTo(delta.x, delta.y + (w == mwUp ? -wheelLines : wheelLines));
            clearEvent(event);
        } else if ((w == mwLeft || w == mwRight) && hScrollBar) {
            scrollTo(delta.x + (w == mwLeft ? -wheelLines : wheelLines), delta.y);
            clearEvent(event);
        }
    }
}
