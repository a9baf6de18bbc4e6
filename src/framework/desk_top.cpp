/*
 * Builds the desktop as a group whose backmost view is a patterned background; both grow with
 * their owner's lower right corner.
 */
#include "framework/desk_top.h"

#include "framework/program.h"

TBackground::TBackground(const TRect& bounds, char aPattern) : TView(bounds), pattern(aPattern)
{
    growMode = gfGrowHiX | gfGrowHiY;
}

void TBackground::draw()
{
    TDrawBuffer b;
    b.moveChar(0, pattern, static_cast<std::uint8_t>(getColor(1)), size.x);
    writeLine(0, 0, size.x, size.y, b);
}

// A wider row would be cut at the draw buffer's end, leaving cells uncovered.
bool TBackground::drawsOver(const TRect&) const { return size.x <= maxViewWidth; }

TPalette TBackground::getPalette() const
{
    static constexpr char p[] = {appColor::background};
    return TPalette(p, sizeof p);
}

TDeskTop::TDeskTop(const TRect& bounds) : TGroup(bounds)
{
    growMode = gfGrowHiX | gfGrowHiY;
    background = initBackground(getExtent());
    // A null background is allowed and leaves the desktop without one.
    if (background)
        insert(background);
}

TBackground* TDeskTop::initBackground(TRect r)
{
    return new TBackground(r, static_cast<char>(0xB0));  // the light shade pattern
}
