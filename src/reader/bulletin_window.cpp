#include "reader/bulletin_window.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/keys.h"
#include "framework/scroll_bar.h"
#include "framework/system_error.h"
#include "program_common/commands.h"
#include "program_common/help_boxes.h"
#include "reader/bulletin_state.h"
#include "reader/find_text.h"

namespace {
// What execView returns when the window ends, whichever way it ends; the Select Bulletin
// dialog does not look at it.
constexpr std::uint16_t windowClosed = 1;
}  // namespace

TBulletinWindow::TBulletinWindow(const TRect& bounds, const char* aTitle, short aNumber,
                                 BulletinText aBulletin, FindText& aLastFind)
    : TWindowInit(&TWindow::initFrame), TWindow(bounds, aTitle, aNumber),
      bulletin(std::move(aBulletin)), lastFind(aLastFind)
{
    TScrollBar* vScrollBar = standardScrollBar(sbVertical | sbHandleKeyboard);
    TScrollBar* hScrollBar = standardScrollBar(sbHorizontal | sbHandleKeyboard);
    TRect r = getClipRect();
    r.grow(-1, -1);
    insert(new TBulletinViewer(r, hScrollBar, vScrollBar, bulletin));
}

TBulletinWindow::~TBulletinWindow() = default;

void TBulletinWindow::handleEvent(TEvent& event)
{
    TWindow::handleEvent(event);
    if (event.what == evKeyDown) {
        if (event.keyDown.keyCode == kbEsc) {
            endModal(windowClosed);
            clearEvent(event);
        } else if (event.keyDown.charCode == '/' || event.keyDown.keyCode == kbF7) {
            // The search's keys: neither the viewer nor the bars take them.
            clearEvent(event);
            openFind();
        } else if (event.keyDown.charCode == 'n' || event.keyDown.charCode == 'N') {
            const bool forward = event.keyDown.charCode == 'n';
            clearEvent(event);
            findAgain(forward);
        }
    } else if (event.what == evCommand) {
        switch (event.message.command) {
        case cmQuit:
            endModal(windowClosed);
            event.setCommand(evCommand, cmQuit, nullptr);
            putEvent(event);
            clearEvent(event);
            break;
        case cmHelp:
            showBulletinHelp();
            clearEvent(event);
            break;
        case cmCancel:
            endModal(windowClosed);
            clearEvent(event);
            break;
        case cmAbout:
            showAbout();
            clearEvent(event);
            break;
        case cmPrint:
            printFile(bulletin);
            clearEvent(event);
            break;
        default: break;
        }
    }
}

TBulletinViewer* TBulletinWindow::viewer() const
{
    auto isViewer = [](TView* v) { return dynamic_cast<TBulletinViewer*>(v) != nullptr; };
    return dynamic_cast<TBulletinViewer*>(firstThat(isViewer));
}

void TBulletinWindow::openFind()
{
    if (showFindDialog(lastFind))
        runFind(true);
}

void TBulletinWindow::findAgain(bool forward)
{
    if (lastFind.empty())
        openFind();
    else
        runFind(forward);
}

void TBulletinWindow::runFind(bool forward)
{
    TBulletinViewer* v = viewer();
    if (!v)
        return;
    if (lastFind.empty()) {
        v->clearFind();
    } else if (!v->find(lastFind, forward)) {
        const std::string_view notFound = "Not found: ";
        FindText text(notFound.begin(), notFound.end());
        text.insert(text.end(), lastFind.begin(), lastFind.end());
        systemMessageLine(text);
    }
}

TBulletinViewer::TBulletinViewer(const TRect& bounds, TScrollBar* aHScrollBar,
                                 TScrollBar* aVScrollBar, const BulletinText& aBulletin)
    : TScroller(bounds, aHScrollBar, aVScrollBar), bulletin(aBulletin)
{
    growMode = gfGrowHiX | gfGrowHiY;
    options |= ofFramed;
    rowsFollowDelta = true;  // row i shows line delta.y + i, in the same colours wherever it is
    setLimit(shownColumnLimit(), limitLines);
}

int TBulletinViewer::shownColumnLimit() const
{
    // In CP437 without tab stops a line shows one cell per byte, at most 132. Otherwise wide
    // characters and tabs may take more: the range then reaches one past the widest line.
    if (bulletin.style.plain())
        return limitColumns;
    int widest = 0;
    for (std::string_view line : bulletin.lines)
        widest = std::max(widest, textColumns(line, bulletin.style));
    return std::max(limitColumns, widest + 1);
}

TBulletinViewer::~TBulletinViewer() = default;

void TBulletinViewer::draw()
{
    auto color = static_cast<std::uint8_t>(getColor(0x0301) & 0xFF);
    auto highlightColor = static_cast<std::uint8_t>(getColor(2));
    // Rows are built in a draw buffer; a viewer wider than it (a very wide terminal) shows
    // blanks past its end rather than overrunning it.
    const int width = std::min(size.x, maxViewWidth);
    TDrawBuffer b(width);
    const auto [first, end] = rowsInPaint();
    for (int i = first; i < end; ++i) {
        b.moveChar(0, ' ', color, width);
        const int j = delta.y + i;
        if (j >= 0 && j < static_cast<int>(bulletin.lines.size())) {
            const std::string_view line = bulletin.lines[static_cast<std::size_t>(j)];
            if (delta.x >= 0)
                b.moveText(0, line, bulletin.style, color, delta.x, width);
            if (!highlight.empty()) {
                // Every match, also one that the view shows only in part.
                for (const ShownMatch& m : shownMatches(line, highlight, bulletin.style))
                    for (int x = std::max(m.column, delta.x); x < m.column + m.columns; ++x)
                        if (x - delta.x < width)
                            b.putAttribute(x - delta.x, highlightColor);
            }
        }
        writeLine(0, i, width, 1, b);
    }
}

bool TBulletinViewer::drawsOver(const TRect&) const { return size.x <= maxViewWidth; }

bool TBulletinViewer::find(const FindText& text, bool forward)
{
    highlight = text;
    drawView();
    const int from = foundLine >= 0 && delta.y == foundTop ? foundLine : delta.y;
    auto match = findLine(bulletin.lines, highlight, from, forward, bulletin.style);
    if (!match)
        return false;
    scrollTo(columnToShow(delta.x, size.x, match->column, match->columns), match->line);
    // A line near the end cannot come to the top; the view then stops short of it.
    foundLine = match->line;
    foundTop = delta.y;
    return true;
}

void TBulletinViewer::clearFind()
{
    highlight.clear();
    foundLine = foundTop = -1;
    drawView();
}
