#include "framework/program.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/commands.h"
#include "framework/desk_top.h"
#include "framework/keys.h"
#include "framework/menu_bar.h"
#include "framework/status_line.h"
#include "platform/printer.h"
#include "platform/startup_notices.h"
#include "platform/terminal_driver.h"

TProgram* TProgram::application = nullptr;
TDeskTop* TProgram::deskTop = nullptr;
TStatusLine* TProgram::statusLine = nullptr;
TMenuBar* TProgram::menuBar = nullptr;
AppPalette TProgram::appPalette = AppPalette::color;
bool TProgram::checkPartialPaints = false;
void (*TProgram::paintMismatch)(const std::string&) = nullptr;

namespace {
TRect screenRect()
{
    platform::TerminalDriver* t = platform::terminal();
    return t ? TRect(0, 0, t->width(), t->height()) : TRect(0, 0, 80, 25);
}

// The application's colour table (attributes: background << 4 | foreground).
constexpr char colorPalette[] =
    "\x71\x70\x78\x74\x20\x70\x24"      // 1-7: desktop, bars, top-level text
    "\x17\x1F\x1A\x31\x31\x1E\x71\x1F"  // 8-15: blue window
    "\x70\x7F\x7A\x13\x13\x70\x20\x2B\x2F\x78\x2E\x70\x30\x2F\x3E\x31"  // 16-31: dialog
    "\x1F\x2F\x1A";                                                     // 32-34: dialog input line

// Without colour only four looks remain, as a monochrome terminal shows the attributes:
// plain (0x07), bold (0x0F), reverse (0x70) and reverse bold (0x78). Interiors, frames and
// text are plain; bars, the banner, the focused list entry, the default button, selected
// text and input fields are reverse; hot keys are bold. Shadows are reverse (see
// shadowAttr), so that they stand out from the plain cells they fall on.
constexpr char monochromePalette[] =
    "\x07\x70\x70\x78\x07\x70\x0F"      // 1-7: desktop, bars, top-level text
    "\x07\x07\x0F\x07\x07\x07\x70\x07"  // 8-15: window
    "\x07\x07\x0F\x07\x07\x07\x07\x70\x70\x07\x78\x07\x07\x70\x0F\x07"  // 16-31: dialog
    "\x70\x07\x78";  // 32-34: dialog input line, a reverse field
constexpr std::uint8_t monochromeShadow = 0x70;

// Where the terminal cursor goes: at the cursor of the focused view (the current view of
// every group from the application down) when that view shows one, the cell lies inside the
// view and all its owners, and no view in front covers it.
bool cursorPlace(TGroup& top, TPoint& where)
{
    TView* v = &top;
    while (TGroup* g = v->asGroup()) {
        if (!g->current)
            break;
        v = g->current;
    }
    if (v == &top || !(v->state & sfCursorVis))
        return false;
    TPoint p = v->cursor;
    if (p.x < 0 || p.y < 0 || p.x >= v->size.x || p.y >= v->size.y)
        return false;
    for (TView* view = v; view->owner; view = view->owner) {
        if (!(view->state & sfVisible))
            return false;
        p += view->origin;
        TGroup* g = view->owner;
        if (p.x < 0 || p.y < 0 || p.x >= g->size.x || p.y >= g->size.y)
            return false;
        for (TView* front : g->subViews()) {
            if (front == view)
                break;
            if ((front->state & sfVisible) && front->getBounds().contains(p))
                return false;
        }
    }
    where = p;
    return true;
}
}  // namespace

TProgInit::TProgInit(TStatusLine* (*cStatusLine)(TRect), TMenuBar* (*cMenuBar)(TRect),
                     TDeskTop* (*cDeskTop)(TRect))
    : createStatusLine(cStatusLine), createMenuBar(cMenuBar), createDeskTop(cDeskTop)
{}

TProgram::TProgram()
    : TProgInit(&TProgram::initStatusLine, &TProgram::initMenuBar, &TProgram::initDeskTop),
      TGroup(screenRect())
{
    application = this;
    // A new screen: nothing of an earlier program's is on it.
    needsRepaint = true;
    damage.clear();
    platform::TerminalDriver* t = platform::terminal();
    appPalette = t && t->monochrome() ? AppPalette::monochrome : AppPalette::color;
    shadowAttr = appPalette == AppPalette::monochrome ? monochromeShadow : 0x08;
    state = sfVisible | sfSelected | sfModal;
    options = 0;
    screen_.resize(size.x, size.y);
    platform::setCriticalErrorHandler(&systemErrorLine);
    if (createDeskTop && (deskTop = createDeskTop(getExtent())) != nullptr)
        insert(deskTop);
    if (createStatusLine && (statusLine = createStatusLine(getExtent())) != nullptr)
        insert(statusLine);
    if (createMenuBar && (menuBar = createMenuBar(getExtent())) != nullptr)
        insert(menuBar);
}

TProgram::~TProgram()
{
    platform::setCriticalErrorHandler(nullptr);
    application = nullptr;
    deskTop = nullptr;
    statusLine = nullptr;
    menuBar = nullptr;
}

TPalette TProgram::getPalette() const
{
    if (appPalette == AppPalette::monochrome)
        return TPalette(monochromePalette, sizeof monochromePalette - 1);
    return TPalette(colorPalette, sizeof colorPalette - 1);
}

void TProgram::handleEvent(TEvent& event)
{
    TGroup::handleEvent(event);
    if (event.what == evCommand && event.message.command == cmQuit) {
        endModal(cmQuit);
        clearEvent(event);
    }
}

void TProgram::putEvent(TEvent& event) { pending_ = event; }

void TProgram::getEvent(TEvent& event)
{
    if (pending_.what != evNothing) {
        event = pending_;
        pending_.what = evNothing;
    } else if (platform::TerminalDriver* t = platform::terminal()) {
        // The first wait shows the notices of the start, each until a key takes it away.
        for (const std::string& notice : platform::takeStartupNotices())
            systemMessageLine(notice.c_str());
        TEventQueue::Hooks hooks;
        hooks.beforeWait = [this] { paintScreen(); };
        hooks.resized = [this](int w, int h) { setScreenSize(w, h); };
        hooks.redraw = [] { needsRepaint = true; };
        queue_.next(event, *t, hooks);
    } else {
        event.what = evNothing;
    }
    // The status line sees every key and every press on its own row first.
    if (statusLine) {
        TView* line = statusLine;
        if (event.what == evKeyDown ||
            (event.what == evMouseDown &&
             firstThat([&event](TView* p) { return p->containsMouse(event); }) == line))
            line->handleEvent(event);
    }
}

void TProgram::run() { execute(); }

TView* TProgram::validView(TView* p)
{
    if (!p)
        return nullptr;
    if (!p->valid(cmValid)) {
        destroy(p);
        return nullptr;
    }
    return p;
}

TStatusLine* TProgram::initStatusLine(TRect r)
{
    r.a.y = r.b.y - 1;
    return new TStatusLine(r, *new TStatusDef(0, 0xFFFF) +
                                  *new TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit));
}

TMenuBar* TProgram::initMenuBar(TRect r)
{
    r.b.y = r.a.y + 1;
    return new TMenuBar(r);
}

TDeskTop* TProgram::initDeskTop(TRect r)
{
    r.a.y++;
    r.b.y--;
    return new TDeskTop(r);
}

void TProgram::paintInto(platform::ScreenBuffer& buffer, const TRect& clip, bool skipCovered)
{
    // Cells that no view draws are blank; where one draws over the whole clip, none is left.
    if (!skipCovered || !drawsOver(clip))
        for (int y = clip.a.y; y < clip.b.y; ++y)
            std::fill(&buffer.at(clip.a.x, y), &buffer.at(clip.a.x, y) + (clip.b.x - clip.a.x),
                      platform::Cell{' ', 0x07});
    paintTarget = {&buffer, {0, 0}, clip, skipCovered};
    TPoint saved = origin;
    origin = {0, 0};
    draw();
    origin = saved;
    paintTarget = {};
}

void TProgram::moveCells(const Moved& m)
{
    const TRect& r = m.r;
    const auto width = static_cast<std::size_t>(r.b.x - r.a.x);
    auto copyRow = [&](int to, int from) {
        std::memmove(&screen_.at(r.a.x, to), &screen_.at(r.a.x, from),
                     width * sizeof(platform::Cell));
    };
    if (m.rows > 0)
        for (int y = r.a.y; y + m.rows < r.b.y; ++y)
            copyRow(y, y + m.rows);
    else
        for (int y = r.b.y - 1; y + m.rows >= r.a.y; --y)
            copyRow(y, y + m.rows);
}

void TProgram::reportPaintFault(const std::string& what)
{
    if (!paintMismatch) {
        std::fprintf(stderr, "%s\n", what.c_str());
        std::abort();
    }
    paintMismatch(what);
}

bool TProgram::checkPartialPaint(const Damage& painted, const Moved& shifted)
{
    // The whole paint draws every view, so that a view wrongly said to cover its cells
    // shows here too.
    scratch_.resize(size.x, size.y);
    paintInto(scratch_, getExtent(), false);
    scratch_.settleWide();
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            const platform::Cell& part = screen_.at(x, y);
            const platform::Cell& whole = scratch_.at(x, y);
            if (part == whole)
                continue;
            std::string what = "a paint of";
            if (shifted.rows != 0)
                what += " cells (" + std::to_string(shifted.r.a.x) + "," +
                        std::to_string(shifted.r.a.y) + ")-(" + std::to_string(shifted.r.b.x) +
                        "," + std::to_string(shifted.r.b.y) + ") moved by " +
                        std::to_string(shifted.rows) + " rows and";
            for (int i = 0; i < painted.count; ++i) {
                const TRect& r = painted.rects[i];
                what += " (" + std::to_string(r.a.x) + "," + std::to_string(r.a.y) + ")-(" +
                        std::to_string(r.b.x) + "," + std::to_string(r.b.y) + ")";
            }
            if (painted.count == 0)
                what += " nothing";
            char cells[120];
            std::snprintf(cells, sizeof cells,
                          " left cell (%d,%d) as %06X/%02X where a whole paint has %06X/%02X", x, y,
                          static_cast<unsigned>(part.ch), static_cast<unsigned>(part.attr),
                          static_cast<unsigned>(whole.ch), static_cast<unsigned>(whole.attr));
            what += cells;
            reportPaintFault(what);
            screen_ = scratch_;
            needsRepaint = true;  // the screen is settled: what was drawn is not known
            return false;
        }
    return true;
}

void TProgram::paintScreen()
{
    platform::TerminalDriver* t = platform::terminal();
    if (screen_.width() != size.x || screen_.height() != size.y) {
        screen_.resize(size.x, size.y);
        needsRepaint = true;
    }
    if (appPalette != paintedPalette_ || shadowAttr != paintedShadow_) {
        paintedPalette_ = appPalette;
        paintedShadow_ = shadowAttr;
        needsRepaint = true;
    }
    // Taken before drawing: what a draw asks for is painted the next time. A rectangle
    // must find the cells beyond its edges as the views drew them, so that a wide character
    // cut there is judged with both its halves: after a settling that blanked a half, only a
    // whole paint is sure.
    const bool whole = needsRepaint || settledCells_;
    const Damage todo = damage;
    const Moved move = moved;
    needsRepaint = false;
    damage.clear();
    moved = {};
    const TRect screenRect = getExtent();
    // Around the cells painted (and those beside them, which settling may blank): the terminal
    // need not look beyond.
    platform::Area painted{size.y, 0, size.x, 0};
    // The band whose cells were moved rather than painted, for the terminal to scroll.
    platform::MovedRows shifted;
    if (whole) {
        paintInto(screen_, screenRect, true);
        settledCells_ = screen_.settleWide();
        painted = {};
    } else if (todo.count > 0 || move.rows != 0) {
        TRect rects[maxDamage + 2];
        int n = 0;
        TRect inside = move.r;
        inside.intersect(screenRect);
        // Rows moved whole between the same columns: only a wide character at either edge can
        // have lost its other half.
        bool settledMoved = false;
        if (move.rows != 0 && inside == move.r) {
            moveCells(move);
            const TRect& m = move.r;
            // Only where nothing is painted over the rows it moved (a second scroll before
            // this paint draws the view anew).
            TRect kept = m;
            if (move.rows > 0)
                kept.b.y -= move.rows;
            else
                kept.a.y -= move.rows;
            if (!todo.touches(kept))
                shifted = {{m.a.y, m.b.y, m.a.x, m.b.x}, move.rows};
            settledMoved = screen_.settleWide(m.a.y, m.b.y, m.a.x, m.a.x + 1);
            settledMoved = screen_.settleWide(m.a.y, m.b.y, m.b.x - 1, m.b.x) || settledMoved;
            rects[n++] = m;
        }
        const int firstPainted = n;
        // Cells it could not move (the screen changed size meanwhile) are painted afresh.
        if (move.rows != 0 && !(inside == move.r) && !inside.isEmpty()) {
            paintInto(screen_, inside, true);
            rects[n++] = inside;
        }
        for (int i = 0; i < todo.count; ++i) {
            TRect r = todo.rects[i];
            r.intersect(screenRect);
            if (r.isEmpty())
                continue;
            paintInto(screen_, r, true);
            rects[n++] = r;
        }
        for (int i = 0; i < n; ++i) {
            painted.top = std::min(painted.top, rects[i].a.y);
            painted.bottom = std::max(painted.bottom, rects[i].b.y);
            painted.left = std::min(painted.left, rects[i].a.x - 1);
            painted.right = std::max(painted.right, rects[i].b.x + 1);
        }
        // Only the cells painted are settled again: the others were when they were painted.
        settledCells_ = settledMoved;
        for (int i = firstPainted; i < n; ++i)
            settledCells_ =
                screen_.settleWide(rects[i].a.y, rects[i].b.y, rects[i].a.x, rects[i].b.x) ||
                settledCells_;
    }
    if (!whole && checkPartialPaints && !checkPartialPaint(todo, move)) {
        painted = {};  // the whole paint replaced every row
        shifted = {};
    }
    if (t) {
        // The cursor is placed (or hidden) first, so that the cells are written with it
        // already where it will stay.
        TPoint c;
        bool shown = cursorPlace(*this, c);
        t->setCursor(shown ? c.x : 0, shown ? c.y : 0, shown);
        if (checkPartialPaints)
            checkUnpainted(painted);
        t->flush(screen_, painted, shifted);
    }
}

void TProgram::checkUnpainted(const platform::Area& painted)
{
    const bool sameSize = flushed_.width() == size.x && flushed_.height() == size.y;
    for (int i = 0; sameSize && i < size.x * size.y; ++i) {
        const int x = i % size.x, y = i / size.x;
        if (painted.holds(x, y) || screen_.at(x, y) == flushed_.at(x, y))
            continue;
        const std::string what = "a paint of rows " + std::to_string(painted.top) + " to " +
                                 std::to_string(painted.bottom - 1) + ", columns " +
                                 std::to_string(painted.left) + " to " +
                                 std::to_string(painted.right - 1) + " left cell (" +
                                 std::to_string(x) + "," + std::to_string(y) + ") changed as well";
        reportPaintFault(what);
        break;
    }
    flushed_ = screen_;
}

void TProgram::setScreenSize(int width, int height)
{
    if (width == size.x && height == size.y)
        return;
    changeBounds(TRect(0, 0, width, height));
}

TApplication::TApplication()
    : TProgInit(&TProgram::initStatusLine, &TProgram::initMenuBar, &TProgram::initDeskTop)
{}
