#pragma once
#include "framework/window.h"

// A grey window that can be moved and closed. Esc becomes cmCancel, Enter the cmDefault
// broadcast, and cmOK, cmCancel, cmYes and cmNo end its modal run.
class TDialog : public TWindow {
public:
    TDialog(const TRect& bounds, const char* aTitle);
    void handleEvent(TEvent& event) override;
    TPalette getPalette() const override;
    bool valid(std::uint16_t command) override;
};
