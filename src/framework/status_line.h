#pragma once
#include <cstdint>
#include <string>

#include "framework/view.h"

struct TStatusItem {
    TStatusItem(const char* aText, std::uint16_t aKeyCode, std::uint16_t aCommand,
                TStatusItem* aNext = nullptr);
    TStatusItem* next;
    std::string text;  // ~ marks the highlighted part
    std::uint16_t keyCode;
    std::uint16_t command;
};

// The items shown for help contexts min .. max.
struct TStatusDef {
    TStatusDef(std::uint16_t aMin, std::uint16_t aMax, TStatusItem* someItems = nullptr,
               TStatusDef* aNext = nullptr);
    TStatusDef* next;
    std::uint16_t min;
    std::uint16_t max;
    TStatusItem* items;
};

// Appends an item to a definition's items; returns the definition.
TStatusDef& operator+(TStatusDef& s1, TStatusItem& s2);
// Chains a second definition after the first; returns the first.
TStatusDef& operator+(TStatusDef& s1, TStatusDef& s2);

class TStatusLine : public TView {
public:
    TStatusLine(const TRect& bounds, TStatusDef& aDefs);
    ~TStatusLine() override;

    void draw() override;
    void handleEvent(TEvent& event) override;
    TPalette getPalette() const override;

    TStatusItem* items = nullptr;  // the items of the definition in use
    TStatusDef* defs;

private:
    TStatusItem* itemAt(TPoint local) const;
    void drawSelect(const TStatusItem* selected);
    const TStatusItem* highlighted_ = nullptr;
};
