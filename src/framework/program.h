#pragma once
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

    // Paints the whole view tree into the screen buffer and hands it to the terminal.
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

private:
    TEvent pending_;
    TEventQueue queue_;
    platform::ScreenBuffer screen_;
};

class TApplication : public TProgram {
public:
    TApplication();
};
