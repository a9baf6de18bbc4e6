#include "framework/group.h"

#include <algorithm>
#include <span>
#include <vector>

#include "framework/commands.h"

TGroup::TGroup(const TRect& bounds) : TView(bounds)
{
    options |= ofSelectable;
    eventMask = 0xFFFF;
}

TGroup::~TGroup()
{
    std::vector<TView*> views;
    views.swap(views_);
    current = nullptr;
    for (TView* v : views) {
        v->owner = nullptr;
        delete v;
    }
}

namespace {
// Whether r (in the group's coordinates) lies wholly inside the view p.
bool holds(const TView* p, const TRect& r)
{
    TRect in = r;
    in.intersect(p->getBounds());
    return in == r;
}
// r in p's own coordinates.
TRect localTo(const TView* p, TRect r)
{
    r.move(-p->origin.x, -p->origin.y);
    return r;
}
// The frontmost visible view that draws over all of r (in the group's coordinates), or end().
std::vector<TView*>::const_iterator coverOf(const std::vector<TView*>& views, const TRect& r)
{
    return std::find_if(views.begin(), views.end(), [&](const TView* p) {
        return (p->state & sfVisible) && holds(p, r) && p->drawsOver(localTo(p, r));
    });
}
}  // namespace

void TGroup::draw()
{
    // Back to front, so that front views cover the ones behind them; views behind one that
    // draws over the whole clip are not drawn at all.
    auto from = views_.rbegin();
    if (paintTarget.skipCovered) {
        TRect clip = paintTarget.clip;
        clip.move(-paintTarget.origin.x, -paintTarget.origin.y);
        if (const auto cover = coverOf(views_, clip); cover != views_.end())
            from = std::make_reverse_iterator(views_.begin() + (cover - views_.cbegin()) + 1);
    }
    for (auto it = from; it != views_.rend(); ++it)
        (*it)->paint();
}

bool TGroup::drawsOver(const TRect& r) const { return coverOf(views_, r) != views_.end(); }

void TGroup::doHandleEvent(TView* p, TEvent& event)
{
    if (!p || event.what == evNothing)
        return;
    if ((p->state & sfDisabled) && (event.what & (positionalEvents | focusedEvents)))
        return;
    if (phase == phPreProcess && !(p->options & ofPreProcess))
        return;
    if (phase == phPostProcess && !(p->options & ofPostProcess))
        return;
    if (event.what & p->eventMask)
        p->handleEvent(event);
}

void TGroup::handleEvent(TEvent& event)
{
    TView::handleEvent(event);
    if (event.what == evNothing)
        return;
    // Handlers may insert or remove views (a nested modal run does), so each pass walks a
    // copy and skips views that have left the group meanwhile. A group holds a few views as a
    // rule: their copy stays on the stack, not on the heap for every event.
    constexpr std::size_t kFew = 16;
    TView* few[kFew];
    std::vector<TView*> many;
    std::span<TView* const> views;
    if (views_.size() <= kFew) {
        std::copy(views_.begin(), views_.end(), few);
        views = {few, views_.size()};
    } else {
        many = views_;
        views = many;
    }
    auto stillHere = [this](TView* p) { return p->owner == this; };
    if (event.what & focusedEvents) {
        phase = phPreProcess;
        for (TView* p : views)
            if (stillHere(p))
                doHandleEvent(p, event);
        phase = phFocused;
        doHandleEvent(current, event);
        phase = phPostProcess;
        for (TView* p : views)
            if (stillHere(p))
                doHandleEvent(p, event);
        phase = phFocused;
    } else if (event.what & positionalEvents) {
        phase = phFocused;
        doHandleEvent(firstThat([&event](TView* p) { return p->containsMouse(event); }), event);
    } else {
        phase = phFocused;
        for (TView* p : views)
            if (stillHere(p))
                doHandleEvent(p, event);
    }
}

namespace {

// A centred view stands in the middle of its owner; one larger than its owner is cut on the
// right and at the bottom, so that its title and first rows stay in sight.
void centre(TRect& r, std::uint16_t options, TPoint ownerSize)
{
    if (options & ofCenterX)
        r.move(std::max(0, (ownerSize.x - (r.b.x - r.a.x)) / 2) - r.a.x, 0);
    if (options & ofCenterY)
        r.move(0, std::max(0, (ownerSize.y - (r.b.y - r.a.y)) / 2) - r.a.y);
}

}  // namespace

void TGroup::changeBounds(const TRect& bounds)
{
    const TPoint old = size;
    setBounds(bounds);
    if (!(size == old)) {
        for (TView* p : std::vector<TView*>(views_)) {
            TRect r;
            p->calcBounds(r);
            centre(r, p->options, size);
            if (!(r == p->getBounds()))
                p->changeBounds(r);
        }
    }
    drawView();
}

std::uint16_t TGroup::execute()
{
    do {
        endState = 0;
        do {
            TEvent event;
            getEvent(event);
            handleEvent(event);
        } while (endState == 0);
    } while (!valid(endState));
    return endState;
}

void TGroup::endModal(std::uint16_t command)
{
    if (state & sfModal)
        endState = command;
    else
        TView::endModal(command);
}

bool TGroup::valid(std::uint16_t command)
{
    for (TView* p : views_)
        if (!p->valid(command))
            return false;
    return true;
}

void TGroup::insert(TView* p) { insertBefore(p, first()); }

void TGroup::insertBefore(TView* p, TView* target)
{
    if (!p || p->owner || (target && target->owner != this))
        return;
    TRect r = p->getBounds();
    centre(r, p->options, size);
    p->origin = r.a;
    auto at = target ? std::find(views_.begin(), views_.end(), target) : views_.end();
    views_.insert(at, p);
    p->owner = this;
    // A view comes in at its designed place, unless it has been placed in an owner before.
    if (!p->designedOwnerKnown_)
        p->setDesigned();
    if ((p->options & ofSelectable) && (p->state & sfVisible))
        resetCurrent();
    p->drawView();
}

void TGroup::remove(TView* p)
{
    auto it = std::find(views_.begin(), views_.end(), p);
    if (it == views_.end())
        return;
    p->drawView();
    views_.erase(it);
    p->owner = nullptr;
    if (current == p) {
        p->state &= static_cast<std::uint16_t>(~sfSelected);
        current = nullptr;
        resetCurrent();
    }
}

void TGroup::bringToFront(TView* p)
{
    auto it = std::find(views_.begin(), views_.end(), p);
    if (it == views_.end() || it == views_.begin())
        return;
    views_.erase(it);
    views_.insert(views_.begin(), p);
    p->drawView();
}

std::uint16_t TGroup::execView(TView* p)
{
    if (!p)
        return cmCancel;
    std::uint16_t saveOptions = p->options;
    TGroup* saveOwner = p->owner;
    TView* saveCurrent = current;
    TView* saveTopView = setTopView(p);
    p->options &= static_cast<std::uint16_t>(~ofSelectable);
    p->setState(sfModal, true);
    if (!saveOwner)
        insert(p);
    setCurrent(p);
    std::uint16_t result = p->execute();
    if (!saveOwner)
        remove(p);
    if (saveCurrent && saveCurrent->owner == this)
        setCurrent(saveCurrent);
    p->setState(sfModal, false);
    p->options = saveOptions;
    setTopView(saveTopView);
    return result;
}

TView* TGroup::firstThat(const std::function<bool(TView*)>& test) const
{
    for (TView* p : views_)
        if (test(p))
            return p;
    return nullptr;
}

void TGroup::setCurrent(TView* p)
{
    // One selected view per group: the one that gets focused events. A modal run makes its
    // view current and gives the selection back afterwards, so the views beneath look and
    // act unselected while it runs.
    if (current == p)
        return;
    if (current)
        current->setState(sfSelected, false);
    if (p)
        p->setState(sfSelected, true);
    current = p;
}

void TGroup::selectNext(bool backwards)
{
    const auto n = static_cast<std::ptrdiff_t>(views_.size());
    if (n == 0)
        return;
    // The views are kept front-most first, and each insert comes in front: the order of
    // insertion runs from the back of the list to its front.
    const std::ptrdiff_t dir = backwards ? 1 : -1;
    auto it = std::find(views_.begin(), views_.end(), current);
    const std::ptrdiff_t at = it == views_.end() ? (backwards ? -1 : n) : it - views_.begin();
    for (std::ptrdiff_t step = 1; step <= n; ++step) {
        TView* p = views_[static_cast<std::size_t>(((at + dir * step) % n + n) % n)];
        if ((p->state & sfVisible) && (p->options & ofSelectable)) {
            p->select();
            return;
        }
    }
}

void TGroup::resetCurrent()
{
    TView* p =
        firstThat([](TView* v) { return (v->state & sfVisible) && (v->options & ofSelectable); });
    setCurrent(p);
}
