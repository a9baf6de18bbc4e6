#include "framework/view.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "framework/commands.h"
#include "framework/group.h"
#include "framework/program.h"

TView::PaintTarget TView::paintTarget;
bool TView::needsRepaint = true;
TView::Damage TView::damage;
TView::Moved TView::moved;

namespace {
TView* theTopView = nullptr;

int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
}  // namespace

TView* setTopView(TView* view)
{
    TView* old = theTopView;
    theTopView = view;
    return old;
}

std::uint8_t TView::shadowAttr = 0x08;  // dark grey on black

TView::TView(const TRect& bounds)
{
    setBounds(bounds);
    designed_ = getBounds();
}

TView::~TView()
{
    if (owner)
        owner->remove(this);
}

void TView::draw()
{
    TDrawBuffer b;
    b.moveChar(0, ' ', static_cast<std::uint8_t>(getColor(1)), size.x);
    writeLine(0, 0, size.x, size.y, b);
}

// A click that selects the view is used up by that unless ofFirstClick is set, so an override that
// calls this first then sees evNothing.
void TView::handleEvent(TEvent& event)
{
    if (event.what == evMouseDown && !(state & (sfSelected | sfDisabled)) &&
        (options & ofSelectable)) {
        select();
        if (!(options & ofFirstClick))
            clearEvent(event);
    }
}

TPalette TView::getPalette() const { return {}; }

bool TView::drawsOver(const TRect&) const { return false; }

void TView::setState(std::uint16_t aState, bool enable)
{
    std::uint16_t old = state;
    // A shadow that goes leaves cells outside the view to paint again.
    if (aState & sfShadow)
        drawView();
    if (enable)
        state |= aState;
    else
        state &= static_cast<std::uint16_t>(~aState);
    if ((aState & sfVisible) && old != state && owner && (options & ofSelectable))
        owner->resetCurrent();
    // Runs for a view just hidden too: drawView() does not test sfVisible, because what lay behind
    // must be painted.
    drawView();
}

void TView::changeBounds(const TRect& bounds)
{
    setBounds(bounds);
    drawView();
}

// An owner smaller than the minimum gives a max below min, so callers must allow for it. Half of
// INT_MAX leaves room to add an origin without overflow.
void TView::sizeLimits(TPoint& min, TPoint& max)
{
    min = {0, 0};
    if (owner)
        max = owner->size;
    else
        max = {INT_MAX / 2, INT_MAX / 2};
}

bool TView::valid(std::uint16_t) { return true; }

std::uint16_t TView::execute() { return cmCancel; }

// Only passes the command to the modal view; when this view is itself the top one, the ending is
// left to an override.
void TView::endModal(std::uint16_t command)
{
    TView* top = topView();
    if (top && top != this)
        top->endModal(command);
}

void TView::getEvent(TEvent& event)
{
    if (owner)
        owner->getEvent(event);
    else
        event.what = evNothing;
}

void TView::putEvent(TEvent& event)
{
    if (owner)
        owner->putEvent(event);
}

TRect TView::getBounds() const { return TRect(origin, origin + size); }

TRect TView::getExtent() const { return TRect(0, 0, size.x, size.y); }

// The owner's clip and getBounds() are both in the owner's coordinates, so they are intersected
// before the move to this view's own.
TRect TView::getClipRect() const
{
    TRect clip = getBounds();
    if (owner)
        clip.intersect(owner->getClipRect());
    clip.move(-origin.x, -origin.y);
    return clip;
}

void TView::setBounds(const TRect& bounds)
{
    // The cells of the old place show something else now.
    if (owner)
        drawView();
    origin = bounds.a;
    size = {std::max(0, bounds.b.x - bounds.a.x), std::max(0, bounds.b.y - bounds.a.y)};
}

void TView::setDesigned()
{
    designed_ = getBounds();
    designedOwnerKnown_ = owner != nullptr;
    designedOwnerSize_ = owner ? owner->size : TPoint{};
}

void TView::locate(TRect bounds)
{
    // Only a change of size meets the size limits: a view moved on a terminal too small for
    // it keeps its size.
    TPoint s{bounds.b.x - bounds.a.x, bounds.b.y - bounds.a.y};
    if (!(s == size)) {
        TPoint min, max;
        sizeLimits(min, max);
        // The minimum wins when the owner is too small: with a minimum of 16 and an owner 12 wide,
        // a requested width of 10 gives 16.
        bounds.b.x = bounds.a.x + clampInt(s.x, min.x, std::max(min.x, max.x));
        bounds.b.y = bounds.a.y + clampInt(s.y, min.y, std::max(min.y, max.y));
    }
    // Placed by hand or by the program, it is no longer centred by its owner.
    options &= static_cast<std::uint16_t>(~ofCentered);
    if (!(bounds == getBounds()))
        changeBounds(bounds);
    // Done even when the bounds stay the same, since the owner's size may have changed since they
    // were last stored.
    setDesigned();
}

void TView::moveTo(int x, int y) { locate(TRect(x, y, x + size.x, y + size.y)); }

void TView::growTo(int x, int y) { locate(TRect(origin.x, origin.y, origin.x + x, origin.y + y)); }

void TView::calcBounds(TRect& bounds)
{
    bounds = designed_;
    if (!owner || !designedOwnerKnown_)
        return;
    const TPoint now = owner->size;
    const TPoint then = designedOwnerSize_;
    // Relative growth rounds to the nearest cell: edge 10, with the owner going from 80 to 100
    // columns, gives (1000 + 40) / 80 = 13, where the other branch gives 30.
    auto grow = [this](int& i, int ownerNow, int ownerThen) {
        // Relative growth scales by the owner's designed size; an owner that had no size
        // gives nothing to scale by, so the edge moves by the change instead.
        if ((growMode & gfGrowRel) && ownerThen > 0)
            i = (i * ownerNow + ownerThen / 2) / ownerThen;
        else
            i += ownerNow - ownerThen;
    };
    if (growMode & gfGrowLoX)
        grow(bounds.a.x, now.x, then.x);
    if (growMode & gfGrowHiX)
        grow(bounds.b.x, now.x, then.x);
    if (growMode & gfGrowLoY)
        grow(bounds.a.y, now.y, then.y);
    if (growMode & gfGrowHiY)
        grow(bounds.b.y, now.y, then.y);
    // The lower size limits hold; the owner's size is no upper limit here: a view larger
    // than its owner is clipped, not shrunk.
    TPoint min, max;
    sizeLimits(min, max);
    bounds.b.x = bounds.a.x + std::max(bounds.b.x - bounds.a.x, min.x);
    bounds.b.y = bounds.a.y + std::max(bounds.b.y - bounds.a.y, min.y);
}

TPoint TView::makeGlobal(TPoint source) const
{
    for (const TView* v = this; v; v = v->owner)
        source += v->origin;
    return source;
}

TPoint TView::makeLocal(TPoint source) const
{
    for (const TView* v = this; v; v = v->owner)
        source -= v->origin;
    return source;
}

bool TView::mouseInView(TPoint mouse) const { return getExtent().contains(makeLocal(mouse)); }

bool TView::containsMouse(const TEvent& event) const
{
    return (state & sfVisible) && mouseInView(event.mouse.where);
}

void TView::drawView()
{
    if (needsRepaint)
        return;
    // The view's cells and its shadow's, cut by each owner's extent on the way up to the
    // screen. A view outside the program's tree is on no screen: inserting it (or the group
    // that holds it) records its place then.
    TRect r = boundsWithShadow();
    const TView* v = this;
    // At each step r is in the coordinates of v's owner. The top view's origin is not added, since
    // its own coordinates are taken as the screen's.
    for (; v->owner; v = v->owner) {
        r.intersect(v->owner->getExtent());
        if (r.isEmpty())
            return;
        if (v->owner->owner)
            r.move(v->owner->origin.x, v->owner->origin.y);
    }
    if (v != TProgram::application)
        return;
    if (v == this)
        r = getExtent();
    damage.add(r);
}

bool TView::unhidden(TRect& onScreen) const
{
    TRect r = getExtent();
    if (r.isEmpty())
        return false;
    const TView* v = this;
    for (; v->owner; v = v->owner) {
        if (!(v->state & sfVisible))
            return false;
        r.move(v->origin.x, v->origin.y);
        TRect in = r;
        in.intersect(v->owner->getExtent());
        if (!(in == r))
            return false;
        // The walk stops at v because the views listed before it are the ones in front, which can
        // cover it.
        for (const TView* q : v->owner->subViews()) {
            if (q == v)
                break;
            if (!(q->state & sfVisible))
                continue;
            TRect over = q->boundsWithShadow();
            over.intersect(r);
            if (!over.isEmpty())
                return false;
        }
    }
    if (v != TProgram::application || !(v->state & sfVisible))
        return false;
    onScreen = r;
    return true;
}

void TView::drawMoved(int rows)
{
    if (needsRepaint)
        return;
    // Damage already recorded there would be moved away from where it is painted.
    TRect r;
    // unhidden() fills r, so it has to stand before damage.touches(r). A second move before the
    // next paint also falls back to drawView(), as moved holds only one.
    if (rows == 0 || std::abs(rows) >= size.y || moved.rows != 0 || !drawsOver(getExtent()) ||
        !unhidden(r) || damage.touches(r)) {
        drawView();
        return;
    }
    moved = {r, rows};
    // Only the rows brought in need drawing. For a view on screen rows 5 to 14, r.b.y is 15: moved
    // up by 2, rows 13 and 14 are damaged; moved down by 2, rows 5 and 6.
    TRect in = r;
    if (rows > 0)
        in.a.y = r.b.y - rows;
    else
        in.b.y = r.a.y - rows;
    damage.add(in);
}

// For use inside draw(), when the target's origin is this view's own. A view at screen row 10 with
// 20 rows and a clip of rows 15 to 17 gets {5, 8}.
std::pair<int, int> TView::rowsInPaint() const
{
    if (!paintTarget.screen)
        return {0, size.y};
    const int top = paintTarget.origin.y;
    return {std::clamp(paintTarget.clip.a.y - top, 0, size.y),
            std::clamp(paintTarget.clip.b.y - top, 0, size.y)};
}

TRect TView::boundsWithShadow() const
{
    TRect r = getBounds();
    if (state & sfShadow)
        r.b += shadowSize;
    return r;
}

bool TView::Damage::touches(const TRect& r) const
{
    for (int i = 0; i < count; ++i) {
        TRect both = rects[i];
        if (!both.intersect(r).isEmpty())
            return true;
    }
    return false;
}

// Keeps the list free of rectangles that lie inside another. A fifth separate one collapses all
// into a single rectangle around them, which may repaint more than changed but loses nothing.
void TView::Damage::add(const TRect& r)
{
    if (r.isEmpty())
        return;
    TRect joined = r;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        TRect both = rects[i];
        both.Union(r);
        if (both == rects[i])
            return;  // already in
        if (both == r)
            continue;  // the new one holds it
        rects[kept++] = rects[i];
        joined.Union(rects[i]);
    }
    count = kept;
    if (count < maxDamage) {
        rects[count++] = r;
    } else {
        rects[0] = joined;
        count = 1;
    }
}

void TView::writeBuf(int x, int y, int w, int h, const TCell* cells)
{
    platform::ScreenBuffer* screen = paintTarget.screen;
    if (!screen || !cells)
        return;
    const TRect& clip = paintTarget.clip;
    // The columns that survive the clip are the same on every row: one copy per row.
    const int left = paintTarget.origin.x + x;
    // Cutting the left side also shifts where reading starts: with left = -3, w = 10 and a wide
    // enough clip, from is 0 and cells 3 to 9 of each row are copied.
    const int from = std::max({left, clip.a.x, 0});
    const int to = std::min({left + w, clip.b.x, screen->width()});
    if (from >= to)
        return;
    for (int j = 0; j < h; ++j) {
        int gy = paintTarget.origin.y + y + j;
        if (gy < clip.a.y || gy >= clip.b.y || gy < 0 || gy >= screen->height())
            continue;
        const TCell* row = cells + static_cast<std::size_t>(j) * w;
        std::copy(row + (from - left), row + (to - left), &screen->at(from, gy));
    }
}

void TView::writeLine(int x, int y, int w, int h, const TDrawBuffer& b)
{
    w = std::min(w, maxViewWidth);
    for (int j = 0; j < h; ++j)
        writeBuf(x, y + j, w, 1, b.data);
}

void TView::writeChar(int x, int y, char c, std::uint8_t color, int count)
{
    TDrawBuffer b;
    b.moveChar(0, c, color, count);
    writeLine(x, y, count, 1, b);
}

void TView::writeStr(int x, int y, std::string_view str, std::uint8_t color)
{
    TDrawBuffer b;
    int n = b.moveStr(0, str, color);
    writeLine(x, y, n, 1, b);
}

// Each non-empty palette on the way up translates the index; an empty one passes it on unchanged.
// In a TWindow index 2 becomes appColor::blueWindow + 1, which the owners' palettes translate
// further. An index of 0 or past a palette's end gives errorAttr.
std::uint8_t TView::mapColor(std::uint8_t index)
{
    if (index == 0)
        return errorAttr;
    for (TView* v = this; v; v = v->owner) {
        TPalette p = v->getPalette();
        if (!p.empty()) {
            if (index > p.size())
                return errorAttr;
            index = static_cast<std::uint8_t>(p[index - 1]);
            if (index == 0)
                return errorAttr;
        }
    }
    return index;
}

// Maps two colours at once, one per byte. A high byte of 0 means no second colour and stays 0
// instead of becoming errorAttr.
std::uint16_t TView::getColor(std::uint16_t color)
{
    std::uint16_t result = mapColor(static_cast<std::uint8_t>(color & 0xFF));
    if (color >> 8)
        result |= static_cast<std::uint16_t>(mapColor(static_cast<std::uint8_t>(color >> 8)) << 8);
    return result;
}

bool TView::isFocused() const
{
    for (const TView* v = this; v; v = v->owner)
        if (!(v->state & sfSelected))
            return false;
    return true;
}

void TView::select()
{
    if (!(options & ofSelectable))
        return;
    if (options & ofTopSelect)
        makeFirst();
    else if (owner)
        owner->setCurrent(this);
}

void TView::show()
{
    if (!(state & sfVisible))
        setState(sfVisible, true);
}

void TView::hide()
{
    if (state & sfVisible)
        setState(sfVisible, false);
}

void TView::makeFirst()
{
    if (!owner)
        return;
    owner->bringToFront(this);
    if (options & ofSelectable)
        owner->setCurrent(this);
}

// A view set by setTopView() wins; otherwise this is the nearest modal view among this one and its
// owners, or null.
TView* TView::topView()
{
    if (theTopView)
        return theTopView;
    TView* p = this;
    while (p && !(p->state & sfModal))
        p = p->owner;
    return p;
}

// Leaves this view in infoPtr, which message() returns to its sender as the sign that the event
// was handled.
void TView::clearEvent(TEvent& event)
{
    event.what = evNothing;
    event.message.infoPtr = this;
}

// Waits for the next event in mask or a button release; other events taken meanwhile are dropped.
// False means the button was released, even when mask contains evMouseUp.
bool TView::mouseEvent(TEvent& event, std::uint16_t mask)
{
    do {
        getEvent(event);
    } while (!(event.what & (mask | evMouseUp)));
    return event.what != evMouseUp;
}

// Runs its own event loop until the button is released. Each step goes through locate(), so the
// designed bounds follow the drag. The event is left holding the release.
void TView::dragView(TEvent& event, std::uint8_t mode, TRect limits, TPoint minSize, TPoint maxSize)
{
    if (!owner || event.what != evMouseDown)
        return;
    setState(sfDragging, true);
    auto place = [&](TPoint p, TPoint s) {
        if (mode & dmDragGrow) {
            // A resized view stays inside the limits; a moved one keeps its size.
            s.x = std::min(s.x, limits.b.x - p.x);
            s.y = std::min(s.y, limits.b.y - p.y);
            s.x = clampInt(s.x, minSize.x, std::max(minSize.x, maxSize.x));
            s.y = clampInt(s.y, minSize.y, std::max(minSize.y, maxSize.y));
        }
        // At least one column and row stay within the limits: a view 20 wide in limits 0 to 80 may
        // have x from -19 to 79. The dmLimit flags narrow this; the Hi ones come after the Lo ones
        // and win when the view is larger than the limits.
        p.x = clampInt(p.x, limits.a.x - s.x + 1, limits.b.x - 1);
        p.y = clampInt(p.y, limits.a.y - s.y + 1, limits.b.y - 1);
        if (mode & dmLimitLoX)
            p.x = std::max(p.x, limits.a.x);
        if (mode & dmLimitLoY)
            p.y = std::max(p.y, limits.a.y);
        if (mode & dmLimitHiX)
            p.x = std::min(p.x, limits.b.x - s.x);
        if (mode & dmLimitHiY)
            p.y = std::min(p.y, limits.b.y - s.y);
        locate(TRect(p, p + s));
    };
    if (mode & dmDragMove) {
        TPoint offset = origin - owner->makeLocal(event.mouse.where);
        do {
            place(owner->makeLocal(event.mouse.where) + offset, size);
        } while (mouseEvent(event, evMouseMove));
    } else {
        TPoint offset = origin + size - owner->makeLocal(event.mouse.where);
        do {
            TPoint corner = owner->makeLocal(event.mouse.where) + offset;
            place(origin, corner - origin);
        } while (mouseEvent(event, evMouseMove));
    }
    setState(sfDragging, false);
}

// On entry paintTarget must be the owner's. It is narrowed to this view for draw() and then put
// back, so that the next view painted starts from the owner's again.
void TView::paint()
{
    if (!(state & sfVisible) || !paintTarget.screen)
        return;
    PaintTarget saved = paintTarget;
    TPoint at = saved.origin + origin;
    TRect r(at, at + size);
    // Only the attribute changes, so the characters behind stay and must have been painted
    // already. A view on columns 10 to 29 and rows 5 to 14 shades columns 30 and 31 on rows 6 to
    // 15, and columns 12 to 29 on row 15.
    if (state & sfShadow) {
        // The shadow falls right and down (shadowSize), over whatever lies behind.
        TRect right(r.b.x, r.a.y + shadowSize.y, r.b.x + shadowSize.x, r.b.y + shadowSize.y);
        TRect bottom(r.a.x + shadowSize.x, r.b.y, r.b.x, r.b.y + shadowSize.y);
        for (TRect s : {right, bottom}) {
            s.intersect(saved.clip);
            for (int y = s.a.y; y < s.b.y; ++y)
                for (int x = s.a.x; x < s.b.x; ++x)
                    if (saved.screen->contains(x, y))
                        saved.screen->at(x, y).attr = shadowAttr;
        }
    }
    TRect clip = r;
    clip.intersect(saved.clip);
    if (!clip.isEmpty()) {
        paintTarget.origin = at;
        paintTarget.clip = clip;
        draw();
    }
    paintTarget = saved;
}

void* message(TView* receiver, std::uint16_t what, std::uint16_t command, void* infoPtr)
{
    if (!receiver)
        return nullptr;
    TEvent event;
    event.setCommand(what, command, infoPtr);
    receiver->handleEvent(event);
    return event.what == evNothing ? event.message.infoPtr : nullptr;
}

void destroy(TView* view)
{
    if (!view)
        return;
    // Taken out before the delete, while the whole object still exists; by the time ~TView() runs,
    // the derived parts are gone.
    if (view->owner)
        view->owner->remove(view);
    delete view;
}
