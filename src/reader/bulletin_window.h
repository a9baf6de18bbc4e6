#pragma once
#include "framework/scroller.h"
#include "framework/window.h"
#include "reader/find_dialog.h"
#include "reader/text_store.h"

// The framed, numbered window in which a bulletin is read. It owns the bulletin's text, which
// its viewer shows and F3 prints; the text searched last is the run's, shared with the windows
// before and after it.
class TBulletinWindow : public TWindow {
public:
    TBulletinWindow(const TRect& bounds, const char* aTitle, short aNumber, BulletinText aBulletin,
                    FindText& aLastFind);
    ~TBulletinWindow() override;
    void handleEvent(TEvent& event) override;

private:
    BulletinText bulletin;  // before the viewer, which keeps a reference to it
    FindText& lastFind;

    class TBulletinViewer* viewer() const;
    // The Find box, then a search forward for its text.
    void openFind();
    // A search for the text searched last; with none yet, the Find box.
    void findAgain(bool forward);
    void runFind(bool forward);
};

// Paints a bulletin's lines over a fixed area of 133 columns by 1000 lines (wider when the
// lines show wider: see shownColumnLimit). The bulletin must outlive the viewer.
class TBulletinViewer : public TScroller {
public:
    static constexpr int limitColumns = 133;
    static constexpr int limitLines = 1000;

    TBulletinViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar,
                    const BulletinText& aBulletin);
    ~TBulletinViewer() override;
    void draw() override;
    bool drawsOver(const TRect& r) const override;

    // Finds the text from the line after the one shown first (or, while the view stands where
    // the last search put it, after the line that search found), shows the line found as the
    // first one and as much sideways as the match needs, and highlights every match in view
    // from now on. False, with the view left where it is, when the text is nowhere.
    bool find(const FindText& text, bool forward);
    // No more highlighting, and the next search starts from the line shown first.
    void clearFind();
    // The horizontal scroll range for the text's lines, in columns shown.
    int shownColumnLimit() const;

private:
    const BulletinText& bulletin;
    FindText highlight;
    int foundLine = -1;  // the line the last search found, and the first line it showed
    int foundTop = -1;
};
