#include "framework/scroll_bar.h"

#include <algorithm>

#include "framework/commands.h"
#include "framework/group.h"
#include "framework/keys.h"

namespace {
// up/left arrow, down/right arrow, page area, thumb, page area of a bar with nothing to scroll
constexpr char vChars[5] = {'\x1E', '\x1F', '\xB1', '\xFE', '\xB2'};
constexpr char hChars[5] = {'\x11', '\x10', '\xB1', '\xFE', '\xB2'};
}  // namespace

TScrollBar::TScrollBar(const TRect& bounds) : TView(bounds)
{
    eventMask |= evMouseWheel;
    // One column wide means vertical: such a bar keeps to the owner's right edge and stretches in
    // height, any other keeps to the bottom edge and stretches in width.
    if (size.x == 1) {
        growMode = gfGrowLoX | gfGrowHiX | gfGrowHiY;
        std::copy(vChars, vChars + 5, chars_);
    } else {
        growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
        std::copy(hChars, hChars + 5, chars_);
    }
}

TPalette TScrollBar::getPalette() const
{
    // page area, arrows, thumb
    static constexpr char p[] = {4, 5, 5};
    return TPalette(p, sizeof p);
}

// At least 3, for two arrows and a cell between them, so that getSize() - 3 is not negative and a
// drag has a valid range to clamp to.
int TScrollBar::getSize() const { return std::max(3, vertical() ? size.y : size.x); }

int TScrollBar::getPos() const
{
    int r = maxVal - minVal;
    if (r == 0)
        return 1;
    // Adding r / 2 rounds to the nearest cell: with 10 cells, a range of 0 to 100 and value 50,
    // (50 * 7 + 50) / 100 + 1 gives cell 5. The long long product keeps a long range from
    // overflowing.
    return static_cast<int>((static_cast<long long>(value - minVal) * (getSize() - 3) + r / 2) /
                            r) +
           1;
}

void TScrollBar::draw() { drawPos(getPos()); }

void TScrollBar::drawPos(int pos)
{
    int s = getSize() - 1;
    TDrawBuffer b(size.x * size.y);
    b.moveChar(0, chars_[0], static_cast<std::uint8_t>(getColor(2)), 1);
    if (maxVal == minVal) {
        b.moveChar(1, chars_[4], static_cast<std::uint8_t>(getColor(1)), s - 1);
    } else {
        b.moveChar(1, chars_[2], static_cast<std::uint8_t>(getColor(1)), s - 1);
        b.moveChar(pos, chars_[3], static_cast<std::uint8_t>(getColor(3)), 1);
    }
    b.moveChar(s, chars_[1], static_cast<std::uint8_t>(getColor(2)), 1);
    writeBuf(0, 0, size.x, size.y, b.data);
}

// The bar's cells all come from one draw buffer.
bool TScrollBar::drawsOver(const TRect&) const { return size.x * size.y <= maxViewWidth; }

void TScrollBar::scrollDraw() { message(owner, evBroadcast, cmScrollBarChanged, this); }

int TScrollBar::scrollStep(int part)
{
    // Bit 1 of the part code picks the page step over the arrow step, bit 0 the direction:
    // sbPageUp (6) gives -pgStep, sbDownArrow (5) gives +arStep.
    int step = (part & 2) ? pgStep : arStep;
    return (part & 1) ? step : -step;
}

void TScrollBar::setParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep)
{
    // A scroller whose area is smaller than its view passes a negative maximum. The range then
    // shrinks to one value, and std::clamp gets the ordered bounds it requires.
    if (aMax < aMin)
        aMax = aMin;
    aValue = std::clamp(aValue, aMin, aMax);
    int old = value;
    // What the bar shows is the thumb's place, or no thumb: over a long range most steps
    // leave both as they were, and nothing need be painted.
    const bool hadThumb = maxVal != minVal;
    const int oldPos = getPos();
    value = aValue;
    minVal = aMin;
    maxVal = aMax;
    if (hadThumb != (maxVal != minVal) || (hadThumb && getPos() != oldPos))
        drawView();
    pgStep = aPgStep;
    arStep = aArStep;
    // Sent last, when all fields are new, because the receiver reads the bar back. A changed range
    // that leaves the value alone is not announced.
    if (old != aValue)
        scrollDraw();
}

void TScrollBar::setRange(int aMin, int aMax) { setParams(value, aMin, aMax, pgStep, arStep); }

void TScrollBar::setStep(int aPgStep, int aArStep)
{
    setParams(value, minVal, maxVal, aPgStep, aArStep);
}

void TScrollBar::setValue(int aValue) { setParams(aValue, minVal, maxVal, pgStep, arStep); }

int TScrollBar::partAt(TPoint local) const
{
    if (!getExtent().contains(local))
        return -1;
    int mark = vertical() ? local.y : local.x;
    int s = getSize() - 1;
    int pos = getPos();
    int part;
    if (mark == pos && maxVal != minVal)
        part = sbIndicator;
    else {
        if (mark < 1)
            part = sbLeftArrow;
        else if (mark < pos)
            part = sbPageLeft;
        else if (mark < s)
            part = sbPageRight;
        else
            part = sbRightArrow;
        // The vertical codes are the horizontal ones plus 4; sbIndicator serves both directions
        // and is not shifted.
        if (vertical())
            part += 4;
    }
    return part;
}

void TScrollBar::handleEvent(TEvent& event)
{
    TView::handleEvent(event);
    switch (event.what) {
    case evMouseDown: {
        message(owner, evBroadcast, cmScrollBarClicked, this);
        int clickPart = partAt(makeLocal(event.mouse.where));
        if (clickPart < 0) {
            clearEvent(event);
            return;
        }
        if (clickPart != sbIndicator) {
            // Arrows and page areas repeat while the button is held over the same part.
            do {
                if (partAt(makeLocal(event.mouse.where)) == clickPart)
                    setValue(value + scrollStep(clickPart));
            } while (mouseEvent(event, evMouseAuto));
        } else {
            // The thumb follows the pointer and the value follows the thumb.
            int s = getSize() - 1;
            do {
                TPoint m = makeLocal(event.mouse.where);
                int p = std::clamp(vertical() ? m.y : m.x, 1, s - 1);
                if (s > 2) {
                    int v = static_cast<int>((static_cast<long long>(p - 1) * (maxVal - minVal) +
                                              ((s - 2) >> 1)) /
                                             (s - 2)) +
                            minVal;
                    setValue(v);
                }
            } while (mouseEvent(event, evMouseMove));
        }
        clearEvent(event);
        break;
    }
    case evMouseWheel: {
        // The wheel moves either bar; the sideways wheel only a horizontal one.
        const std::uint8_t w = event.mouse.wheel;
        if ((w == mwLeft || w == mwRight) && vertical())
            break;
        setValue(value + (w == mwUp || w == mwLeft ? -3 : 3) * arStep);
        clearEvent(event);
        break;
    }
    case evKeyDown:
        if (state & sfVisible) {
            int clickPart = sbIndicator;
            int i = value;
            std::uint16_t key = ctrlToArrow(event.keyDown.keyCode);
            if (!vertical()) {
                switch (key) {
                case kbLeft: clickPart = sbLeftArrow; break;
                case kbRight: clickPart = sbRightArrow; break;
                case kbCtrlLeft: clickPart = sbPageLeft; break;
                case kbCtrlRight: clickPart = sbPageRight; break;
                case kbHome: i = minVal; break;
                case kbEnd: i = maxVal; break;
                default: return;
                }
            } else {
                switch (key) {
                case kbUp: clickPart = sbUpArrow; break;
                case kbDown: clickPart = sbDownArrow; break;
                case kbPgUp: clickPart = sbPageUp; break;
                case kbPgDn: clickPart = sbPageDown; break;
                case kbCtrlPgUp: i = minVal; break;
                case kbCtrlPgDn: i = maxVal; break;
                default: return;
                }
            }
            clearEvent(event);
            if (clickPart != sbIndicator)
                i = value + scrollStep(clickPart);
            setValue(i);
        }
        break;
    default: break;
    }
}
