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
#include "reader/text_store.h"

namespace {
// What execView returns when the window ends, whichever way it ends; the Select Bulletin
// dialog does not look at it.
constexpr std::uint16_t windowClosed = 1;
}  // namespace

TBulletinWindow::TBulletinWindow(const TRect& bounds, const char* aTitle, short aNumber)
    : TWindowInit(&TWindow::initFrame), TWindow(bounds, aTitle, aNumber)
{
    TScrollBar* vScrollBar = standardScrollBar(sbVertical | sbHandleKeyboard);
    TScrollBar* hScrollBar = standardScrollBar(sbHorizontal | sbHandleKeyboard);
    TRect r = getClipRect();
    r.grow(-1, -1);
    insert(new TBulletinViewer(r, hScrollBar, vScrollBar));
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
            printFile();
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
    if (showFindDialog(lastFindText))
        runFind(true);
}

void TBulletinWindow::findAgain(bool forward)
{
    if (lastFindText.empty())
        openFind();
    else
        runFind(forward);
}

void TBulletinWindow::runFind(bool forward)
{
    TBulletinViewer* v = viewer();
    if (!v)
        return;
    if (lastFindText.empty()) {
        v->clearFind();
    } else if (!v->find(lastFindText, forward)) {
        const std::string_view notFound = "Not found: ";
        FindText text(notFound.begin(), notFound.end());
        text.insert(text.end(), lastFindText.begin(), lastFindText.end());
        systemMessageLine(text);
    }
}

TBulletinViewer::TBulletinViewer(const TRect& bounds, TScrollBar* aHScrollBar,
                                 TScrollBar* aVScrollBar)
    : TScroller(bounds, aHScrollBar, aVScrollBar)
{
    growMode = gfGrowHiX | gfGrowHiY;
    options |= ofFramed;
    rowsFollowDelta = true;  // row i shows line delta.y + i, in the same colours wherever it is
    setLimit(shownColumnLimit(), limitLines);
}

int TBulletinViewer::shownColumnLimit()
{
    // In CP437 without tab stops a line shows one cell per byte, at most 132. Otherwise wide
    // characters and tabs may take more: the range then reaches one past the widest line.
    if (bulletinStyle.plain())
        return limitColumns;
    int widest = 0;
    for (int j = 0; j < bulletinLineCount && j < maxBulletinLines; ++j)
        if (bulletinLines[j])
            widest = std::max(widest, textColumns(bulletinLines[j], bulletinStyle));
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
        int j = delta.y + i;
        // Only entries below the count belong to the bulletin; later ones may point to
        // released lines of an earlier bulletin.
        if (j >= 0 && j < bulletinLineCount && j < maxBulletinLines && bulletinLines[j]) {
            const char* line = bulletinLines[j];
            if (delta.x >= 0)
                b.moveText(0, line, bulletinStyle, color, delta.x, width);
            if (!highlight.empty()) {
                // Every match, also one that the view shows only in part.
                for (const ShownMatch& m : shownMatches(line, highlight, bulletinStyle))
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
    const int count = std::min<int>(bulletinLineCount, maxBulletinLines);
    auto match = findLine(bulletinLines, count, highlight, from, forward, bulletinStyle);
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
