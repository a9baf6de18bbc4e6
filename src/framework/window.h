/*
 * Adds a frame, a title and a number to a group, and closes or zooms it on command events. The
 * constructor inserts the frame that createFrame returns, or goes without when that is null. The
 * flags gate the close and zoom commands, not direct calls.
 */
#pragma once
#include <string>

#include "framework/group.h"

class TFrame;
class TScrollBar;

constexpr std::uint8_t wfMove = 0x01, wfGrow = 0x02, wfClose = 0x04, wfZoom = 0x08;
constexpr short wnNoNumber = 0;
constexpr std::uint16_t sbHorizontal = 0x0000, sbVertical = 0x0001, sbHandleKeyboard = 0x0002;

// The window's frame-creation hook. A virtual base, so that the most derived class chooses.
class TWindowInit {
public:
    explicit TWindowInit(TFrame* (*cFrame)(TRect)) : createFrame(cFrame) {}
    virtual ~TWindowInit() = default;

protected:
    TFrame* (*createFrame)(TRect);
};

class TWindow : public TGroup, public virtual TWindowInit {
public:
    TWindow(const TRect& bounds, const char* aTitle, short aNumber);

    void handleEvent(TEvent& event) override;
    TPalette getPalette() const override;
    void sizeLimits(TPoint& min, TPoint& max) override;
    void calcBounds(TRect& bounds) override;
    TWindow* asWindow() override { return this; }
    // Deletes the window when valid(cmClose) agrees, so the pointer must not be used afterwards.
    virtual void close();
    virtual void zoom();
    virtual const char* getTitle(short maxSize) const;

    static TFrame* initFrame(TRect r);
    TScrollBar* standardScrollBar(std::uint16_t aOptions);

    std::uint8_t flags = wfMove | wfGrow | wfClose | wfZoom;
    // zoom() saves the bounds here before it fills the owner, and returns to them when called at
    // full size.
    TRect zoomRect;
    short number;
    std::string title;
    TFrame* frame = nullptr;

    static constexpr TPoint minWinSize{16, 6};
};
