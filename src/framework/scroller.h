#pragma once
#include "framework/view.h"

class TScrollBar;

// A view onto a larger area of limit columns by rows, scrolled by its bars: delta is the
// position of the area shown at the view's top-left corner.
class TScroller : public TView {
public:
    TScroller(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar);

    void changeBounds(const TRect& bounds) override;
    void handleEvent(TEvent& event) override;
    TPalette getPalette() const override;
    virtual void scrollDraw();

    void scrollTo(int x, int y);
    void setLimit(int x, int y);

    TPoint delta;
    TPoint limit;
    TScrollBar* hScrollBar;
    TScrollBar* vScrollBar;

    // A notch of the wheel scrolls this many lines; of the sideways wheel, columns.
    static constexpr int wheelLines = 3;

protected:
    // Set by a view whose rows show what follows from delta.y alone, one row of the area to a
    // row of the view: a scroll up or down then moves the rows drawn and draws only those
    // brought in.
    bool rowsFollowDelta = false;

private:
    // The position scrolled to before a change of size cut the range short, and the position
    // that change left: while the user has not scrolled since, a later size gives back as
    // much of the first as its range holds.
    TPoint wanted_;
    TPoint leftBySize_;
    bool sized_ = false;
};
