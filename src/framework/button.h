#pragma once
#include <string>

#include "framework/view.h"

constexpr std::uint8_t bfNormal = 0x00, bfDefault = 0x01, bfLeftJust = 0x02, bfBroadcast = 0x04,
                       bfGrabFocus = 0x08;

// A push button with a shadow. Pressed by a click, by the space bar while focused, by its ~X~
// hot key (the letter, or Alt with the letter), or, when it is the default button, by the
// cmDefault broadcast that a dialog sends for Enter.
class TButton : public TView {
public:
    TButton(const TRect& bounds, const char* aTitle, std::uint16_t aCommand, std::uint16_t aFlags);
    void draw() override;
    void handleEvent(TEvent& event) override;
    TPalette getPalette() const override;
    void setState(std::uint16_t aState, bool enable) override;
    virtual void press();

    std::string title;
    std::uint16_t command;
    std::uint16_t flags;
    bool amDefault;

private:
    char hotKey() const;
};
