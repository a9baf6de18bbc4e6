#pragma once
#include "framework/view.h"

// The top bar, drawn as an empty bar across its row: it holds no menus.
class TMenuBar : public TView {
public:
    explicit TMenuBar(const TRect& bounds);
    void draw() override;
    TPalette getPalette() const override;
};
