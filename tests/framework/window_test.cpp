// Frames and windows: number, icons, moving, zooming, resizing and what follows a resize.
#include <gtest/gtest.h>

#include "framework/commands.h"
#include "framework/desk_top.h"
#include "framework/dialog.h"
#include "framework/keys.h"
#include "framework/scroll_bar.h"
#include "framework/scroller.h"
#include "framework/status_line.h"
#include "framework/window.h"
#include "support/headless_app.h"
#include "support/screen_text.h"

namespace {

struct Win : TWindow {
    Win(TRect r, short n) : TWindowInit(&TWindow::initFrame), TWindow(r, "Title", n) {}
};

TEST(Window, ShowsItsNumberOnlyFromOneToNine)
{
    const struct {
        short number;
        const char* top;
    } cases[] = {
        {0, "╔═[■]══════ Title ═══════[↑]═╗"},  {1, "╔═[■]══════ Title ═════1═[↑]═╗"},
        {9, "╔═[■]══════ Title ═════9═[↑]═╗"},  {10, "╔═[■]══════ Title ═══════[↑]═╗"},
        {11, "╔═[■]══════ Title ═══════[↑]═╗"},
    };
    for (const auto& c : cases) {
        HeadlessApp h;
        auto* w = new Win(TRect(0, 0, 30, 8), c.number);
        TProgram::deskTop->insert(w);
        TProgram::application->paintScreen();
        EXPECT_EQ(utf8Text(h.driver(), 0, 1, 30), c.top) << "number " << c.number;
        destroy(w);
    }
}

// The blue window's looks: its frame, title, number and interior, its icons (the resize
// corner among them), its shadow, the desktop.
const Legend windowLooks = {{'f', 0x1F}, {'i', 0x1A}, {'s', 0x08}, {'.', 0x71}};

TEST(Window, FrameOfTheSelectedWindowHasIconsAndTitle)
{
    HeadlessApp h;
    auto* w = new Win(TRect(0, 0, 30, 6), 3);
    TProgram::deskTop->insert(w);
    TProgram::application->paintScreen();
    EXPECT_EQ(picture(h.driver(), TRect(0, 1, 30, 7)), R"(
╔═[■]══════ Title ═════3═[↑]═╗
║                            ║
║                            ║
║                            ║
║                            ║
╚═══════════════════════════─┘
)");
    EXPECT_EQ(looks(h.driver(), TRect(0, 1, 32, 8), windowLooks), R"(
ffiiiffffffffffffffffffffiiiff..
ffffffffffffffffffffffffffffffss
ffffffffffffffffffffffffffffffss
ffffffffffffffffffffffffffffffss
ffffffffffffffffffffffffffffffss
ffffffffffffffffffffffffffffiiss
..ssssssssssssssssssssssssssssss
)");
    destroy(w);
}

TEST(Window, CloseIconEndsAModalDialogAsCancel)
{
    HeadlessApp h;
    h.driver().click(3, 1);  // the close icon of a dialog at desktop (0,0)
    auto* w = new TDialog(TRect(0, 0, 30, 8), "Modal");
    EXPECT_EQ(TProgram::deskTop->execView(w), cmCancel);
    destroy(w);
    EXPECT_FALSE(h.driver().exhausted());
}

TEST(Window, DraggingTheTopBorderMovesItButNotAboveTheDesktop)
{
    HeadlessApp h;
    auto* w = new Win(TRect(10, 5, 40, 12), 1);
    TProgram::deskTop->insert(w);
    h.driver()
        .press(20, 6)
        .move(25, 9)
        .check([w](const platform::HeadlessDriver&) {
            EXPECT_EQ(w->origin, (TPoint{15, 8}));
        })
        .move(25, 0)
        .release(25, 0)
        .key(kbEsc);
    TEvent e;
    TProgram::application->getEvent(e);
    TProgram::application->handleEvent(e);
    EXPECT_EQ(w->origin, (TPoint{15, 0})) << "the top border stays on the desktop";
    destroy(w);
}

// A 40 x 10 window at (0, 2) on the desktop, its scroller 38 x 8 over a text of 100 x 50.
struct ScrollingWindow {
    Win* w;
    TScrollBar* v;
    TScrollBar* hb;
    TScroller* s;
};
ScrollingWindow scrollingWindow()
{
    auto* w = new Win(TRect(0, 2, 40, 12), 1);
    TScrollBar* v = w->standardScrollBar(sbVertical | sbHandleKeyboard);
    TScrollBar* hb = w->standardScrollBar(sbHorizontal | sbHandleKeyboard);
    TRect r = w->getClipRect();
    r.grow(-1, -1);
    auto* s = new TScroller(r, hb, v);
    s->growMode = gfGrowHiX | gfGrowHiY;
    s->setLimit(100, 50);
    w->insert(s);
    TProgram::deskTop->insert(w);
    return {w, v, hb, s};
}

TEST(Window, ZoomAndResizeRecomputeTheScrollerRanges)
{
    HeadlessApp h;
    auto [w, v, hb, s] = scrollingWindow();
    EXPECT_EQ(v->maxVal, 50 - 8);
    EXPECT_EQ(hb->maxVal, 100 - 38);
    EXPECT_EQ(v->pgStep, 7);

    w->zoom();  // desktop is 80 x 23
    EXPECT_EQ(w->getBounds(), TRect(0, 0, 80, 23));
    EXPECT_EQ(s->size, (TPoint{78, 21}));
    EXPECT_EQ(v->maxVal, 50 - 21);
    EXPECT_EQ(hb->maxVal, 100 - 78);
    EXPECT_EQ(v->getBounds(), TRect(79, 1, 80, 22)) << "the bar follows the frame";
    w->zoom();
    EXPECT_EQ(w->getBounds(), TRect(0, 2, 40, 12));

    // Dragging the bottom-right corner; the window stays inside the desktop.
    h.driver().press(39, 12).move(49, 17).release(49, 17);
    TEvent e;
    TProgram::application->getEvent(e);
    TProgram::application->handleEvent(e);
    EXPECT_EQ(w->getBounds(), TRect(0, 2, 50, 17));
    EXPECT_EQ(v->maxVal, 50 - 13);
    destroy(w);
}

// Zooming in and out again and again: a place that a zoom had to cut short comes back when
// the window is back at its size, and a place the user scrolled to, at either size, stays.
TEST(Window, EachZoomKeepsTheViewTheZoomBeforeShowed)
{
    struct Step {
        const char* what;  // "zoom", or "scroll" to (x, y)
        TPoint to;
        TPoint delta;  // the scroller's after the step
    };
    struct Case {
        const char* name;
        TPoint start;
        std::vector<Step> steps;
    };
    // The window's scroller is 38 x 8 (ranges to 62 and 42); zoomed 78 x 21 (to 22 and 29).
    const Case cases[] = {
        {"the end of the text, cut short by each zoom",
         {62, 42},
         {{"zoom", {}, {22, 29}},
          {"zoom", {}, {62, 42}},
          {"zoom", {}, {22, 29}},
          {"zoom", {}, {62, 42}}}},
        {"scrolled while zoomed",
         {0, 0},
         {{"zoom", {}, {0, 0}},
          {"scroll", {10, 5}, {10, 5}},
          {"zoom", {}, {10, 5}},
          {"zoom", {}, {10, 5}}}},
        {"scrolled while zoomed, from a place the zoom cut short",
         {62, 42},
         {{"zoom", {}, {22, 29}},
          {"scroll", {20, 29}, {20, 29}},
          {"zoom", {}, {20, 29}},
          {"zoom", {}, {20, 29}}}},
        {"scrolled back between zooms",
         {62, 42},
         {{"zoom", {}, {22, 29}},
          {"zoom", {}, {62, 42}},
          {"scroll", {30, 1}, {30, 1}},
          {"zoom", {}, {22, 1}},
          {"zoom", {}, {30, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessApp h;
        auto [w, v, hb, s] = scrollingWindow();
        s->scrollTo(c.start.x, c.start.y);
        ASSERT_EQ(s->delta, c.start);
        int n = 0;
        for (const Step& step : c.steps) {
            if (std::string_view(step.what) == "zoom")
                w->zoom();
            else
                s->scrollTo(step.to.x, step.to.y);
            EXPECT_EQ(s->delta, step.delta) << "after step " << ++n << ", " << step.what;
        }
        destroy(w);
    }
}

TEST(Window, DoubleClickOnTheTopBorderZooms)
{
    HeadlessApp h;
    auto* w = new Win(TRect(10, 5, 40, 12), 1);
    TProgram::deskTop->insert(w);
    h.driver().doubleClick(20, 6);
    for (int i = 0; i < 4; ++i) {  // two presses, their releases, and the posted cmZoom
        TEvent e;
        TProgram::application->getEvent(e);
        TProgram::application->handleEvent(e);
    }
    EXPECT_EQ(w->getBounds(), TRect(0, 0, 80, 23));
    destroy(w);
}

TEST(Program, ResizeFollowsTheTerminalAndClipsWithoutCrashing)
{
    HeadlessApp h;
    auto* d = new TDialog(TRect(20, 6, 60, 19), "Clip");
    TProgram::deskTop->insert(d);
    h.driver()
        .resize(40, 12)
        .check([](const platform::HeadlessDriver& drv) {
            EXPECT_EQ(drv.screen().width(), 40);
            EXPECT_NE(drv.row(11).find(' '), std::string::npos);
        })
        .resize(120, 40)
        .check([](const platform::HeadlessDriver& drv) { EXPECT_EQ(drv.screen().height(), 40); })
        .key(kbEsc);
    TEvent e;
    TProgram::application->getEvent(e);
    EXPECT_EQ(TProgram::deskTop->size, (TPoint{120, 38}));
    EXPECT_EQ(static_cast<TView*>(TProgram::statusLine)->origin.y, 39)
        << "the status line stays on the bottom row";
    destroy(d);
}

}  // namespace

namespace {

TEST(Program, ACentredDialogStaysCentredWhenTheTerminalChangesSize)
{
    HeadlessApp h(40, 12);
    auto* d = new TDialog(TRect(0, 0, 30, 9), "Centred");
    d->options |= ofCentered;
    TProgram::deskTop->insert(d);
    EXPECT_EQ(d->origin, (TPoint{5, 0}));
    TProgram::application->setScreenSize(100, 30);
    EXPECT_EQ(d->origin, (TPoint{35, 9}));
    auto* fixed = new TDialog(TRect(20, 6, 60, 19), "Fixed");
    TProgram::deskTop->insert(fixed);
    TProgram::application->setScreenSize(80, 25);
    EXPECT_EQ(fixed->origin, (TPoint{20, 6})) << "a dialog at a fixed place stays there";
    TProgram::application->setScreenSize(40, 12);
    EXPECT_EQ(d->getBounds(), TRect(5, 0, 35, 9));
    EXPECT_EQ(fixed->getBounds(), TRect(20, 6, 60, 19)) << "cut off by the terminal, not shrunk";
    // One that the user has moved stays where it was put.
    d->moveTo(2, 1);
    TProgram::application->setScreenSize(100, 30);
    EXPECT_EQ(d->getBounds(), TRect(2, 1, 32, 10));
    destroy(fixed);
    destroy(d);
}

}  // namespace

namespace {

// Relative growth rounds and meets the window's size limits at every step; worked out step by
// step, a window drifted away from its place through a series of terminal sizes.
TEST(Program, AWindowComesBackToItsPlaceWhenTheTerminalDoes)
{
    HeadlessApp h(80, 25);
    auto* w = new Win(TRect(0, 2, 78, 22), 1);
    TProgram::deskTop->insert(w);
    const TRect home = w->getBounds();
    const TPoint sizes[] = {{20, 5}, {250, 80}, {33, 7}, {131, 44}, {20, 80}, {250, 5}, {81, 26}};
    for (TPoint s : sizes) {
        TProgram::application->setScreenSize(s.x, s.y);
        TProgram::application->setScreenSize(80, 25);
        EXPECT_EQ(w->getBounds(), home) << "after " << s.x << " x " << s.y;
    }
    for (TPoint s : sizes)
        TProgram::application->setScreenSize(s.x, s.y);
    TProgram::application->setScreenSize(80, 25);
    EXPECT_EQ(w->getBounds(), home) << "after all the sizes in a row";

    // Larger than the terminal, it is cut off, not shrunk.
    TProgram::application->setScreenSize(40, 12);
    EXPECT_EQ(w->getBounds(), home);

    // Moved by the user, that is its place; a move on a terminal too small for the window
    // keeps its size.
    w->moveTo(1, 3);
    EXPECT_EQ(w->getBounds(), TRect(1, 3, 79, 23));
    TProgram::application->setScreenSize(160, 50);
    TProgram::application->setScreenSize(80, 25);
    EXPECT_EQ(w->getBounds(), TRect(1, 3, 79, 23));

    // Zoomed, it fills the desktop at every size, and unzoomed it goes back to its place.
    w->zoom();
    TProgram::application->setScreenSize(120, 40);
    EXPECT_EQ(w->getBounds(), TRect(0, 0, 120, 38));
    TProgram::application->setScreenSize(80, 25);
    EXPECT_EQ(w->getBounds(), TRect(0, 0, 80, 23));
    w->zoom();
    EXPECT_EQ(w->getBounds(), TRect(1, 3, 79, 23));
    destroy(w);
}

}  // namespace
