/*
 * Fills its single row with blanks in the first palette colour; its right edge follows the owner's
 * when that is resized.
 */
#include "framework/menu_bar.h"

#include "framework/program.h"

TMenuBar::TMenuBar(const TRect& bounds) : TView(bounds) { growMode = gfGrowHiX; }

void TMenuBar::draw()
{
    TDrawBuffer b;
    b.moveChar(0, ' ', static_cast<std::uint8_t>(getColor(1)), size.x);
    writeLine(0, 0, size.x, 1, b);
}

TPalette TMenuBar::getPalette() const
{
    static constexpr char p[] = {appColor::barNormal};
    return TPalette(p, sizeof p);
}
