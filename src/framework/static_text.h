#pragma once
#include <string>

#include "framework/view.h"

// Fixed text. Line feeds start new lines, a line that begins with the centring code 3 is
// centred, and lines wider than the view wrap at a blank.
class TStaticText : public TView {
public:
    TStaticText(const TRect& bounds, const char* aText);
    void draw() override;
    TPalette getPalette() const override;
    const std::string& getText() const { return text; }

protected:
    std::string text;  // its own copy, up to the first NUL
};

// Fixed text shown as it stands on its first row, cut at the view's width: a line feed or
// a centring code in it is a glyph like every other byte, so that text taken from a file (a
// file name) is shown whole, one cell per byte, or in the style given.
class TVerbatimText : public TStaticText {
public:
    TVerbatimText(const TRect& bounds, const char* aText, const TextStyle& aStyle = {})
        : TStaticText(bounds, aText), style(aStyle)
    {}
    void draw() override;

private:
    TextStyle style;
};
