#pragma once
#include "framework/scroller.h"
#include "framework/window.h"

// The framed, numbered window in which a bulletin is read.
class TBulletinWindow : public TWindow {
public:
    TBulletinWindow(const TRect& bounds, const char* aTitle, short aNumber);
    ~TBulletinWindow() override;
    void handleEvent(TEvent& event) override;
};

// Paints the lines of the text store over a fixed area of 133 columns by 1000 lines.
class TBulletinViewer : public TScroller {
public:
    static constexpr int limitColumns = 133;
    static constexpr int limitLines = 1000;

    TBulletinViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar);
    ~TBulletinViewer() override;
    void draw() override;
};
