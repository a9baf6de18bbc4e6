/*
 * Declares the desktop group and the background view it creates through initBackground and keeps a
 * pointer to.
 */
#pragma once
#include "framework/group.h"

// Fills its extent with one pattern character.
class TBackground : public TView {
public:
    TBackground(const TRect& bounds, char pattern);
    void draw() override;
    bool drawsOver(const TRect& r) const override;
    TPalette getPalette() const override;

    char pattern;
};

class TDeskTop : public TGroup {
public:
    explicit TDeskTop(const TRect& bounds);
    static TBackground* initBackground(TRect r);

    TBackground* background = nullptr;
};
