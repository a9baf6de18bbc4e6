#pragma once
#include "framework/view.h"

// Parts of a scroll bar, as getPartCode names them.
constexpr int sbLeftArrow = 0, sbRightArrow = 1, sbPageLeft = 2, sbPageRight = 3, sbUpArrow = 4,
              sbDownArrow = 5, sbPageUp = 6, sbPageDown = 7, sbIndicator = 8;

// A bar of value minVal .. maxVal. Every change of value is broadcast to the owner as
// cmScrollBarChanged; every press on it as cmScrollBarClicked.
class TScrollBar : public TView {
public:
    explicit TScrollBar(const TRect& bounds);

    void draw() override;
    bool drawsOver(const TRect& r) const override;
    void handleEvent(TEvent& event) override;
    TPalette getPalette() const override;
    virtual void scrollDraw();
    virtual int scrollStep(int part);

    void setParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep);
    void setRange(int aMin, int aMax);
    void setStep(int aPgStep, int aArStep);
    void setValue(int aValue);

    int value = 0;
    int minVal = 0;
    int maxVal = 0;
    int pgStep = 1;
    int arStep = 1;

    bool vertical() const { return size.x == 1; }
    int getPos() const;
    int getSize() const;

private:
    int partAt(TPoint local) const;
    void drawPos(int pos);
    char chars_[5];
};
