#pragma once
#include <string>

#include "framework/event_queue.h"
#include "framework/group.h"
#include "framework/system_error.h"
#include "platform/screen_buffer.h"

class TDeskTop;
class TStatusLine;
class TMenuBar;

// The three creation hooks of the application, given in this order: status line, menu bar,
// desktop. A virtual base, so that the most derived application class names its own hooks.
class TProgInit {
public:
    TProgInit(TStatusLine* (*cStatusLine)(TRect), TMenuBar* (*cMenuBar)(TRect),
              TDeskTop* (*cDeskTop)(TRect));
    virtual ~TProgInit() = default;

protected:
    TStatusLine* (*createStatusLine)(TRect);
    TMenuBar* (*createMenuBar)(TRect);
    TDeskTop* (*createDeskTop)(TRect);
};

// Palette indexes of the application's colour table.
namespace appColor {
constexpr std::uint8_t background = 1, barNormal = 2, barDisabled = 3, barShortcut = 4,
                       barSelected = 5, staticText = 6, barSelectedShortcut = 7;
constexpr std::uint8_t blueWindow = 8;   // 8 entries, see TWindow
constexpr std::uint8_t grayDialog = 16;  // 19 entries, see TDialog
}  // namespace appColor

// The application's colour tables: the classic colours, and one for terminals without colour.
enum class AppPalette : std::uint8_t { color, monochrome };

class TProgram : public TGroup, public virtual TProgInit {
public:
    TProgram();
    ~TProgram() override;

    void handleEvent(TEvent& event) override;
    void getEvent(TEvent& event) override;
    void putEvent(TEvent& event) override;
    TPalette getPalette() const override;
    virtual void run();
    virtual void idle() {}

    // Passes the view on when it can be used; destroys it and returns null otherwise.
    [[nodiscard]] TView* validView(TView* p);

    static TStatusLine* initStatusLine(TRect r);
    static TMenuBar* initMenuBar(TRect r);
    static TDeskTop* initDeskTop(TRect r);

    // Paints what changed since the last paint (the whole view tree when that is not known
    // as a rectangle) into the screen buffer and hands the buffer to the terminal.
    void paintScreen();
    const platform::ScreenBuffer& screen() const { return screen_; }
    // Follows the terminal to a new size.
    void setScreenSize(int width, int height);

    static TProgram* application;
    static TDeskTop* deskTop;
    static TStatusLine* statusLine;
    static TMenuBar* menuBar;
    // Chosen when the application is built, from what the terminal can show.
    static AppPalette appPalette;
    // When set, every paint that is not a whole one is followed by a whole one into a scratch
    // buffer; a cell that differs is reported to paintMismatch (null: the program aborts), and
    // the whole paint is what the screen then shows. So is a cell that changed outside the
    // area a flush names as painted.
    static bool checkPartialPaints;
    static void (*paintMismatch)(const std::string& what);

private:
    // Paints the view tree into a buffer inside the clip, over blanks; skipCovered leaves
    // out views hidden behind one that draws over the clip (and the blanks when one does).
    void paintInto(platform::ScreenBuffer& buffer, const TRect& clip, bool skipCovered);
    // The cells that drawMoved recorded, moved on the screen; those brought in are damaged.
    void moveCells(const Moved& m);
    // False when the partial paint differed: the whole one then replaced the screen.
    bool checkPartialPaint(const Damage& painted, const Moved& shifted);
    void checkUnpainted(const platform::Area& painted);
    // To paintMismatch, or (without one) to standard error before the program aborts.
    static void reportPaintFault(const std::string& what);

    TEvent pending_;
    TEventQueue queue_;
    // The cells as the views drew them, settled: wide characters that lost a half become
    // blanks. settledCells_: settling changed cells, so that the next paint is a whole one.
    platform::ScreenBuffer screen_;
    bool settledCells_ = false;
    platform::ScreenBuffer scratch_;
    platform::ScreenBuffer flushed_;  // what the last flush showed, kept only for the checks
    // What the last whole paint was made with: another palette repaints everything.
    AppPalette paintedPalette_ = AppPalette::color;
    std::uint8_t paintedShadow_ = 0;
};

class TApplication : public TProgram {
public:
    TApplication();
};
