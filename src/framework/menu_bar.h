#pragma once
#include "framework/view.h"

// The top bar. The program has no menus, so it stays an empty bar.
class TMenuBar : public TView {
public:
    explicit TMenuBar(const TRect& bounds);
    void draw() override;
    TPalette getPalette() const override;
};
