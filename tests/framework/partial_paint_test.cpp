// Painting only what changed: the rectangles that drawView records, the views a paint of them
// leaves out, and the check (on in every test program) that compares each such paint with a
// whole one.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "framework/desk_top.h"
#include "framework/dialog.h"
#include "framework/keys.h"
#include "framework/list_viewer.h"
#include "framework/scroll_bar.h"
#include "framework/scroller.h"
#include "framework/window.h"
#include "platform/glyph.h"
#include "support/headless_app.h"
#include "support/screen_text.h"

namespace {

struct Win : TWindow {
    Win(TRect r, short n) : TWindowInit(&TWindow::initFrame), TWindow(r, "Title", n) {}
};

// Fills itself with one character and counts its draws; it may claim to cover its cells
// while drawing only its first row.
struct Probe : TView {
    Probe(TRect r, char c) : TView(r), shown(c) {}
    void draw() override
    {
        ++draws;
        TDrawBuffer b;
        b.moveChar(0, shown, static_cast<std::uint8_t>(getColor(1)), size.x);
        // The buffer holds one row, and writeLine repeats it for as many rows as its height says.
        // With firstRowOnly the rows below keep whatever was painted there before.
        writeLine(0, 0, size.x, firstRowOnly ? 1 : size.y, b);
    }
    // A promise to the painter that views behind this one need no drawing in the given rectangle.
    // It is the plain flag, not worked out from what draw does, so a test can make the promise
    // false.
    bool drawsOver(const TRect&) const override { return covers; }
    char shown;
    // Counts every call of draw, also one made by the check's whole paint. Tests that compare this
    // number turn the check off.
    int draws = 0;
    bool covers = true;
    bool firstRowOnly = false;
};

// A window at desktop (10,4), so screen (10,5)-(40,13) with its shadow to (42,14), holding
// probe a at screen (12,7)-(18,9) and probe b at (25,7)-(35,9).
struct Scene {
    // The members are built before this body runs, so h has already set up the desktop that the
    // window goes into.
    Scene()
    {
        w = new Win(TRect(10, 4, 40, 12), 1);
        a = new Probe(TRect(2, 2, 8, 4), 'a');
        b = new Probe(TRect(15, 2, 25, 4), 'b');
        w->insert(a);
        w->insert(b);
        TProgram::deskTop->insert(w);
        // Uses up the damage that the inserts recorded, so that a test finds only the rectangles
        // of its own change.
        paint();
    }
    // Counts the draws of this paint only.
    void paint()
    {
        a->draws = 0;
        // A test may destroy b and set it to null.
        if (b)
            b->draws = 0;
        TProgram::application->paintScreen();
    }
    HeadlessApp h;
    Win* w;
    Probe* a;
    Probe* b;
};

// Draws are counted without the check, whose whole paint draws everything once more.
struct NoCheck {
    // Switches a setting shared by all tests, and the destructor always turns it on again,
    // whatever it was before. Declare it ahead of the Scene it is meant for, and do not nest two
    // of them.
    NoCheck() { TProgram::checkPartialPaints = false; }
    ~NoCheck() { TProgram::checkPartialPaints = true; }
};

// Copies just the entries in use: the array has a fixed size, and count says how many of them are
// valid.
std::vector<TRect> damaged()
{
    return {TView::damage.rects, TView::damage.rects + TView::damage.count};
}

// The rectangles are compared in the order they were recorded, in screen coordinates, with the
// right and bottom edges outside the rectangle. In the case with a second window, that window lies
// at screen (40,11)-(60,17), and its shadow adds two columns and one row, which gives (62,18).
TEST(PartialPaint, DrawViewRecordsTheCellsTheViewHasOnTheScreen)
{
    const struct {
        const char* what;
        std::function<void(Scene&)> change;
        std::vector<TRect> rects;
    } cases[] = {
        {"a view inside a window", [](Scene& s) { s.a->drawView(); }, {TRect(12, 7, 18, 9)}},
        {"a view reaching past its window's edge is cut there",
         [](Scene& s) {
             // At screen (35,10)-(50,15), while the window ends at (40,13). The cut is at the
             // window's outer edge, so cells of the frame are part of the rectangle.
             auto* p = new Probe(TRect(25, 5, 40, 10), 'c');
             s.w->insert(p);
             s.paint();
             p->drawView();
         },
         {TRect(35, 10, 40, 13)}},
        {"a view wholly outside its window leaves nothing to paint",
         [](Scene& s) {
             // The window is 30 columns wide, so a view that starts at its column 40 shares no
             // cell with it.
             auto* p = new Probe(TRect(40, 0, 45, 2), 'c');
             s.w->insert(p);
             // Paints the insertion away, so that the rectangle checked comes from drawView alone.
             s.paint();
             p->drawView();
         },
         {}},
        {"a view in no program's tree is on no screen",
         [](Scene&) {
             TView loose(TRect(0, 0, 3, 3));
             loose.drawView();
         },
         {}},
        {"a window with its shadow", [](Scene& s) { s.w->drawView(); }, {TRect(10, 5, 42, 14)}},
        {"a shadow taken away: where it fell",
         [](Scene& s) { s.w->setState(sfShadow, false); },
         {TRect(10, 5, 42, 14)}},
        {"a window put in front: its cells with its shadow's, and the window it deselects",
         [](Scene&) { TProgram::deskTop->insert(new Win(TRect(40, 10, 60, 16), 2)); },
         {TRect(10, 5, 42, 14), TRect(40, 11, 62, 18)}},
        {"a view taken out, and one hidden",
         [](Scene& s) {
             destroy(s.b);
             // Scene::paint still runs after the change and must not touch the destroyed view.
             s.b = nullptr;
             s.a->hide();
         },
         {TRect(25, 7, 35, 9), TRect(12, 7, 18, 9)}},
        {"a moved view: where it was and where it is",
         [](Scene& s) { s.a->moveTo(4, 3); },
         {TRect(12, 7, 18, 9), TRect(14, 8, 20, 10)}},
        {"one inside another is not kept apart",
         [](Scene& s) {
             // Tried in both orders: the window's rectangle replaces the one of a that it holds,
             // and b, which comes after, adds nothing because the window's rectangle already
             // contains it.
             s.a->drawView();
             s.w->drawView();
             s.b->drawView();
         },
         {TRect(10, 5, 42, 14)}},
        {"more than four become the one that holds them all",
         [](Scene& s) {
             std::vector<Probe*> ps;
             // The five views are two columns wide and five apart, so their rectangles neither
             // touch nor contain one another. At screen row 10 they run from column 11 to column
             // 33, and the fifth one makes the list collapse into that span.
             for (int i = 0; i < 5; ++i) {
                 ps.push_back(new Probe(TRect(1 + 5 * i, 5, 3 + 5 * i, 6), 'p'));
                 s.w->insert(ps.back());
             }
             s.paint();
             for (Probe* p : ps)
                 p->drawView();
         },
         {TRect(11, 10, 33, 11)}},
    };
    for (const auto& c : cases) {
        Scene s;
        c.change(s);
        // With this flag set everything would be painted, and the rectangles would say nothing.
        EXPECT_FALSE(TView::needsRepaint) << c.what;
        EXPECT_EQ(damaged(), c.rects) << c.what;
        s.paint();
        // A paint must empty the list, or the next one would repeat old work.
        EXPECT_EQ(TView::damage.count, 0) << c.what;
    }
}

TEST(PartialPaint, ChangesWithoutAKnownPlacePaintEverything)
{
    const struct {
        const char* what;
        std::function<void(Scene&)> change;
    } cases[] = {
        {"the program itself", [](Scene&) { TProgram::application->drawView(); }},
        {"a new terminal size", [](Scene&) { TProgram::application->setScreenSize(60, 20); }},
        {"the terminal asking for all of it", [](Scene&) { TView::needsRepaint = true; }},
    };
    // Outlives every Scene in the loop, so all their paints are free of the check's extra draws.
    NoCheck counting;
    for (const auto& c : cases) {
        Scene s;
        c.change(s);
        s.paint();
        // Exactly one draw: none would mean the view was left out, two that it was painted twice.
        EXPECT_EQ(s.a->draws, 1) << c.what;
        EXPECT_EQ(s.b->draws, 1) << c.what;
    }
}

TEST(PartialPaint, ViewsOutsideTheChangeOrCoveredInItAreNotDrawn)
{
    NoCheck counting;
    Scene s;
    s.a->drawView();
    s.paint();
    EXPECT_EQ(s.a->draws, 1);
    EXPECT_EQ(s.b->draws, 0) << "beside the change";

    // A second window in front covering probe b: a change inside it leaves the first
    // window, and b in it, undrawn.
    auto* front = new Win(TRect(20, 4, 50, 10), 2);
    auto* c = new Probe(TRect(2, 2, 14, 4), 'c');
    front->insert(c);
    TProgram::deskTop->insert(front);
    s.paint();
    c->shown = 'C';
    c->drawView();
    // Scene::paint resets only a and b, so the draw from the paint after the insert has to be
    // removed here.
    c->draws = 0;
    s.paint();
    EXPECT_EQ(s.b->draws, 0) << "behind the front window";
    EXPECT_EQ(c->draws, 1);
    EXPECT_EQ(picture(s.h.driver(), TRect(22, 7, 34, 9)), "\nCCCCCCCCCCCC\nCCCCCCCCCCCC\n");
}

// In the first case only b's cells are painted, so the old a remains on the screen where a whole
// paint would put A. In the second the painter believes liar and skips a, while liar writes just
// screen row 6, above a's rows 7 and 8. Twelve cells differ each time, but there is one report,
// naming the first, and the screen ends up with the whole paint's result.
TEST(PartialPaint, TheCheckNamesTheFirstCellThatAPartialPaintGotWrong)
{
    const struct {
        const char* what;
        std::function<void(Scene&)> change;
        const char* cell;
        const char* row;  // screen row 8 from column 10 after the check
    } cases[] = {
        {"a view that changes without saying so",
         [](Scene& s) {
             s.a->shown = 'A';
             s.b->drawView();
         },
         "cell (12,7)", "║ AAAAAA       bbbbbbbbbb    ║"},
        {"a view that says it covers cells it leaves alone",
         [](Scene& s) {
             auto* liar = new Probe(TRect(1, 1, 10, 5), 'l');
             liar->firstRowOnly = true;
             // Honest for this paint, so that a gets drawn beneath it and its old letters are on
             // the screen before the promise turns false.
             liar->covers = false;
             s.w->insert(liar);
             s.paint();
             liar->covers = true;
             s.a->shown = 'A';
             s.a->drawView();
         },
         "cell (12,7)", "║ AAAAAA       bbbbbbbbbb    ║"},
    };
    for (const auto& c : cases) {
        Scene s;
        std::vector<std::string> told;
        auto* saved = TProgram::paintMismatch;
        // paintMismatch is a plain function pointer, so the lambda cannot capture the local
        // vector. A static variable needs no capture and leads it there.
        static std::vector<std::string>* sink;
        sink = &told;
        TProgram::paintMismatch = [](const std::string& what) { sink->push_back(what); };
        c.change(s);
        s.paint();
        // Put back before the assertions, because a failing ASSERT leaves the function at once and
        // later tests would call a handler whose vector is gone.
        TProgram::paintMismatch = saved;
        // An ASSERT, since the next line reads the first entry.
        ASSERT_EQ(told.size(), 1u) << c.what;
        EXPECT_NE(told[0].find(c.cell), std::string::npos) << c.what << ": " << told[0];
        EXPECT_EQ(utf8Text(s.h.driver(), 10, 8, 30), c.row) << c.what << ": the whole paint shows";
    }
}

TEST(PartialPaint, ABoxOverTheWindowAndAHiddenViewLeaveNothingBehind)
{
    Scene s;
    const TRect area(8, 3, 46, 16);
    const std::string before = picture(s.h.driver(), area);
    // Queued before execView, which runs the check while the box is open and then closes it on
    // Esc.
    s.h.driver()
        .check([&](const platform::HeadlessDriver& d) {
            EXPECT_EQ(picture(d, TRect(20, 8, 45, 9)), "\n╔═[■]════ Box ════════╗░░\n");
        })
        .key(kbEsc);
    auto* box = new TDialog(TRect(20, 7, 43, 12), "Box");
    TProgram::deskTop->execView(box);
    destroy(box);
    // Closing the box only records the cells it covered; this paint restores them.
    s.paint();
    EXPECT_EQ(picture(s.h.driver(), area), before) << "after the box";

    s.a->hide();
    s.paint();
    EXPECT_EQ(utf8Text(s.h.driver(), 10, 8, 30), "║              bbbbbbbbbb    ║");
    s.a->show();
    s.paint();
    EXPECT_EQ(picture(s.h.driver(), area), before) << "shown again";
}

// A wide character whose half a view in front covers: when that view goes, only its cells
// are painted again, and the character must come back whole.
struct Wide : TView {
    explicit Wide(TRect r) : TView(r) {}
    void draw() override
    {
        TDrawBuffer b;
        // The glyph is two cells wide, and draw writes both halves in one row.
        b.putGlyph(0, platform::glyphOf(U'\u4E2D', true), 0x1F);
        writeLine(0, 0, 2, 1, b);
    }
};

// In the first case the front view has columns 13 and 14, so hiding it records only those, while
// the character begins at column 12. Its left half lies outside the recorded cells and must
// nevertheless turn back from a narrow cell into half of a wide one. The second case is the mirror
// image, with columns 11 and 12 recorded and the right half outside.
TEST(PartialPaint, AWideCharacterCutAtTheEdgeOfAPaintComesBackWhole)
{
    const struct {
        const char* what;
        TRect front;  // in the window; the character is at (2,5)-(4,6), screen (12,10)
    } cases[] = {
        {"its right half covered", TRect(3, 5, 5, 6)},
        {"its left half covered", TRect(1, 5, 3, 6)},
    };
    for (const auto& c : cases) {
        Scene s;
        s.w->insert(new Wide(TRect(2, 5, 4, 6)));
        auto* front = new Probe(c.front, 'f');
        s.w->insert(front);
        s.paint();
        // Makes sure that the character really was cut; otherwise its return would prove nothing.
        ASSERT_FALSE(platform::isWide(s.h.driver().screen().at(12, 10).ch)) << c.what;
        front->hide();
        s.paint();
        EXPECT_EQ(glyphText(s.h.driver(), 12, 10, 2), "\u4E2D") << c.what;
    }
}

struct Items : TListViewer {
    Items(TRect r, TScrollBar* bar) : TListViewer(r, 1, nullptr, bar) {}
    void getText(char* dest, short item, short) override
    {
        // The longest result for a short, "item -32768" with its end mark, takes 12 bytes, so the
        // limit of 16 never shortens one.
        std::snprintf(dest, 16, "item %d", item);
    }
};

// A list can be redrawn because its scroll bar reports a change. Going from no items to one leaves
// the bar at 0 to 0, so it has nothing to report, and setRange must see to it that the list itself
// is painted.
TEST(PartialPaint, AListShowsANewRangeThatItsBarAlreadyHad)
{
    HeadlessApp h;
    auto* d = new TDialog(TRect(0, 0, 30, 8), "List");
    auto* bar = new TScrollBar(TRect(20, 1, 21, 5));
    auto* list = new Items(TRect(1, 1, 20, 5), bar);
    d->insert(bar);
    d->insert(list);
    TProgram::deskTop->insert(d);
    TProgram::application->paintScreen();
    EXPECT_EQ(utf8Text(h.driver(), 1, 2, 9), " <empty> ");
    // One item: the bar's range (0 to 0) and value stay as they were.
    list->setRange(1);
    TProgram::application->paintScreen();
    EXPECT_EQ(utf8Text(h.driver(), 1, 2, 9), " item 0  ");
}

// Row i shows "line N" for N = delta.y + i; counts the rows of the paints that draw it (the
// check's whole paint, which leaves nothing out, is not counted).
struct Lines : TScroller {
    Lines(TRect r, TScrollBar* across, TScrollBar* down) : TScroller(r, across, down)
    {
        // States that a row's content depends on delta.y + i, so after a vertical scroll the rows
        // still in view can be moved on the screen instead of being drawn again.
        rowsFollowDelta = true;
    }
    void draw() override
    {
        // The height of the clip tells how much this paint asked for: 1 when a scroll by one line
        // could move the other seven rows, 8 when all had to be drawn.
        if (paintTarget.skipCovered)
            rowsDrawn += paintTarget.clip.b.y - paintTarget.clip.a.y;
        TDrawBuffer b;
        for (int i = 0; i < size.y; ++i) {
            b.moveChar(0, ' ', 0x1E, size.x);
            b.moveStr(0, "line " + std::to_string(delta.y + i), 0x1E);
            writeLine(0, i, size.x, 1, b);
        }
    }
    // True for any rectangle, because draw fills the full width with blanks in each row before it
    // writes the text.
    bool drawsOver(const TRect&) const override { return true; }
    int rowsDrawn = 0;
};

TEST(PartialPaint, AScrollMovesTheRowsDrawnWhereNothingHidesThem)
{
    // The window at desktop (10,5) puts the view's cells at screen (11,7)-(32,15).
    const struct {
        const char* what;
        TRect inFront;  // of a window put in front first (desktop); empty: none
        std::function<void(Lines&)> change;
        int top;        // the first line shown afterwards
        int rowsDrawn;  // by the paint after the change
        int moved = 0;  // the rows the flush says moved up (down: negative)
    } cases[] = {
        {"one line down", {}, [](Lines& v) { v.scrollTo(0, 6); }, 6, 1, 1},
        {"three lines up", {}, [](Lines& v) { v.scrollTo(0, 2); }, 2, 3, -3},
        {"a whole view's height", {}, [](Lines& v) { v.scrollTo(0, 13); }, 13, 8},
        {"sideways too", {}, [](Lines& v) { v.scrollTo(1, 6); }, 6, 8},
        {"after a change of its own",
         {},
         [](Lines& v) {
             v.drawView();
             v.scrollTo(0, 6);
         },
         6,
         8},
        {"twice before one paint",
         {},
         [](Lines& v) {
             v.scrollTo(0, 6);
             v.scrollTo(0, 7);
         },
         7,
         8},
        {"with a window in front over some of its cells", TRect(28, 11, 48, 16),
         [](Lines& v) { v.scrollTo(0, 6); }, 6, 8},
        {"with a window in front whose shadow alone falls on it", TRect(0, 0, 10, 7),
         [](Lines& v) { v.scrollTo(0, 6); }, 6, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessApp h;
        auto* w = new Win(TRect(10, 5, 34, 15), 1);
        auto* across = new TScrollBar(TRect(1, 9, 22, 10));
        auto* bar = new TScrollBar(TRect(22, 1, 23, 9));
        auto* v = new Lines(TRect(1, 1, 22, 9), across, bar);
        w->insert(across);
        w->insert(bar);
        w->insert(v);
        TProgram::deskTop->insert(w);
        v->setLimit(40, 100);
        v->scrollTo(0, 5);
        if (!c.inFront.isEmpty())
            TProgram::deskTop->insert(new Win(c.inFront, 2));
        TProgram::application->paintScreen();
        v->rowsDrawn = 0;
        c.change(*v);
        // The check compares this paint with a whole one.
        TProgram::application->paintScreen();
        EXPECT_EQ(v->rowsDrawn, c.rowsDrawn);
        // The terminal is told which cells moved: the view's, between its columns.
        const platform::MovedRows& moved = h.driver().lastMoved();
        EXPECT_EQ(moved.rows, c.moved);
        if (c.moved != 0) {
            EXPECT_EQ(moved.area.top, 7);
            EXPECT_EQ(moved.area.bottom, 15);
            EXPECT_EQ(moved.area.left, 11);
            EXPECT_EQ(moved.area.right, 32);
        }
        for (int i : {0, 7}) {
            std::string line = "line " + std::to_string(c.top + i);
            line.resize(8, ' ');
            EXPECT_EQ(utf8Text(h.driver(), 11, 7 + i, 8), line);
        }
    }
}

}  // namespace
