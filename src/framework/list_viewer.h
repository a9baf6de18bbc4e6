#pragma once
#include "framework/draw_buffer.h"
#include "framework/view.h"

class TScrollBar;

// A list of range items in numCols columns; the derived class gives each item's text.
class TListViewer : public TView {
public:
    TListViewer(const TRect& bounds, std::uint16_t aNumCols, TScrollBar* aHScrollBar,
                TScrollBar* aVScrollBar);

    void draw() override;
    bool drawsOver(const TRect& r) const override;
    void handleEvent(TEvent& event) override;
    TPalette getPalette() const override;
    virtual void getText(char* dest, short item, short maxLen);
    virtual bool isSelected(short item);
    virtual void focusItem(short item);
    virtual void selectItem(short item);

    void setRange(short aRange);
    // Focuses item, clamped to 0 .. range - 1; does nothing for an empty list.
    void focusItemNum(short item);

    TScrollBar* hScrollBar;
    TScrollBar* vScrollBar;
    short numCols;
    // How the items' texts are shown (their character set, for texts from a file).
    TextStyle textStyle;
    short topItem = 0;
    short focused = 0;
    short range = 0;

protected:
    // The framework's handling of keys, mouse, wheel and the bars' broadcasts.
    void handleKey(TEvent& event);
    void handleBroadcast(TEvent& event);
    void handleWheel(TEvent& event);
    // Keys, wheel and broadcasts, whichever the event is.
    void handleOtherEvent(TEvent& event);
    // The item to focus when an automatic repeat finds the pointer at m (local), outside
    // the list: one step towards the pointer.
    short autoScrollItem(TPoint m) const;
};
