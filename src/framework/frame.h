#pragma once
#include "framework/view.h"

// The border of a window: title, number, close and zoom icons, resize corner. It draws the
// window's background too, and answers the mouse on its border.
class TFrame : public TView {
public:
    explicit TFrame(const TRect& bounds);
    void draw() override;
    bool drawsOver(const TRect& r) const override;
    void handleEvent(TEvent& event) override;
    TPalette getPalette() const override;
};
