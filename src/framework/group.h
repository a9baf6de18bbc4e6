#pragma once
#include <functional>
#include <vector>

#include "framework/view.h"

enum phaseType { phFocused, phPreProcess, phPostProcess };

// A view that owns other views. Its sub-views are kept front-most first.
class TGroup : public TView {
public:
    explicit TGroup(const TRect& bounds);
    ~TGroup() override;

    void draw() override;
    void handleEvent(TEvent& event) override;
    void changeBounds(const TRect& bounds) override;
    std::uint16_t execute() override;
    void endModal(std::uint16_t command) override;
    bool valid(std::uint16_t command) override;
    // Covered where a visible sub-view holding all of r draws over it.
    bool drawsOver(const TRect& r) const override;
    TGroup* asGroup() override { return this; }

    // insert puts the view in front of all others (and centres it when it asks for that).
    void insert(TView* p);
    void insertBefore(TView* p, TView* target);
    void remove(TView* p);
    void bringToFront(TView* p);
    // Runs p modally until it calls endModal; inserts it for the time of the run when it has
    // no owner yet. Returns the command that ended the run.
    std::uint16_t execView(TView* p);

    TView* first() const { return views_.empty() ? nullptr : views_.front(); }
    TView* firstThat(const std::function<bool(TView*)>& test) const;
    const std::vector<TView*>& subViews() const { return views_; }

    void setCurrent(TView* p);
    void resetCurrent();
    // Moves the focus to the next selectable, visible view in the order the views were
    // inserted (the previous one when backwards), wrapping round.
    void selectNext(bool backwards);

    TView* current = nullptr;
    phaseType phase = phFocused;
    std::uint16_t endState = 0;

private:
    void doHandleEvent(TView* p, TEvent& event);
    std::vector<TView*> views_;
};

// Sets the view that modal runs end (the framework keeps one); returns the previous one.
TView* setTopView(TView* view);
