#include <gtest/gtest.h>

#include <vector>

#include "framework/commands.h"
#include "framework/desk_top.h"
#include "framework/keys.h"
#include "framework/scroll_bar.h"
#include "support/headless_app.h"
#include "support/screen_text.h"

namespace {

// Hosts a bar and records the values it broadcasts.
struct BarHost : TGroup {
    BarHost() : TGroup(TRect(0, 0, 30, 12)) {}
    void handleEvent(TEvent& e) override
    {
        TGroup::handleEvent(e);
        if (e.what == evBroadcast && e.message.command == cmScrollBarChanged)
            values.push_back(static_cast<TScrollBar*>(e.message.infoPtr)->value);
    }
    std::vector<int> values;
};

TEST(ScrollBar, SetParamsClampsAndBroadcastsOnlyChanges)
{
    HeadlessApp h;
    BarHost host;
    auto* bar = new TScrollBar(TRect(29, 0, 30, 9));
    host.insert(bar);
    bar->setParams(5, 0, 3, 2, 1);
    EXPECT_EQ(bar->value, 3);
    bar->setParams(3, 0, -1, 2, 1);  // a maximum below the minimum becomes the minimum
    EXPECT_EQ(bar->maxVal, 0);
    EXPECT_EQ(bar->value, 0);
    bar->setValue(0);
    EXPECT_EQ(host.values, (std::vector<int>{3, 0}));
}

TEST(ScrollBar, AChangeRepaintsTheBarOnlyWhereItShowsOtherwise)
{
    // A bar of 9 rows on the desktop: the thumb has the 6 rows between the arrows, so over a
    // range of 0..1000 most steps leave it where it is.
    const struct {
        const char* what;
        int value, min, max;
        bool painted;
    } cases[] = {
        {"a step that leaves the thumb in its row", 501, 0, 1000, false},
        {"a step that moves it", 900, 0, 1000, true},
        {"a new range that moves it", 500, 0, 2000, true},
        {"a range that leaves no thumb", 0, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessApp h;
        auto* bar = new TScrollBar(TRect(29, 0, 30, 9));
        TProgram::deskTop->insert(bar);
        bar->setParams(500, 0, 1000, 8, 1);
        TProgram::application->paintScreen();
        bar->setParams(c.value, c.min, c.max, 8, 1);
        EXPECT_EQ(TView::damage.count > 0, c.painted);
        // The check that runs in every test compares the paint with a whole one.
        TProgram::application->paintScreen();
    }
}

TEST(ScrollBar, ThumbPositionAndDrawing)
{
    HeadlessApp h;
    auto* bar = new TScrollBar(TRect(0, 0, 1, 9));
    TProgram::deskTop->insert(bar);
    bar->setParams(0, 0, 5, 8, 1);
    EXPECT_EQ(bar->getPos(), 1);
    bar->setValue(4);
    EXPECT_EQ(bar->getPos(), 6) << "value 4 of 0..5 is one short of the bottom end (7)";
    bar->setValue(5);
    EXPECT_EQ(bar->getPos(), 7);
    TProgram::application->paintScreen();
    std::string column;
    for (int y = 1; y <= 9; ++y)
        column += utf8Text(h.driver(), 0, y, 1);
    EXPECT_EQ(column, "▲▒▒▒▒▒▒■▼");
    bar->setParams(0, 0, 0, 8, 1);
    TProgram::application->paintScreen();
    EXPECT_EQ(utf8Text(h.driver(), 0, 4, 1), "▓") << "nothing to scroll: no thumb";
    destroy(bar);
}

TEST(ScrollBar, ArrowsRepeatWhileHeldAndThumbFollowsTheDrag)
{
    HeadlessApp h;
    auto* bar = new TScrollBar(TRect(0, 0, 1, 12));  // screen rows 1..12
    TProgram::deskTop->insert(bar);
    bar->setParams(0, 0, 100, 10, 1);
    // Down arrow held: one step at the press, then one per automatic repeat.
    h.driver()
        .press(0, 12)
        .wait(TEventQueue::autoDelayMs + 2 * TEventQueue::autoRepeatMs + 1)
        .release(0, 12);
    TEvent e;
    TProgram::application->getEvent(e);
    TProgram::application->handleEvent(e);
    EXPECT_EQ(bar->value, 4);  // press, then repeats at 300, 350 and 400 ms
    // Page area below the thumb.
    h.driver().click(0, 10);
    TProgram::application->getEvent(e);
    TProgram::application->handleEvent(e);
    EXPECT_EQ(bar->value, 14);
    // Thumb dragged to the bottom of the page area.
    int thumbRow = 1 + bar->getPos();
    h.driver().press(0, thumbRow).move(0, 11).release(0, 11);
    TProgram::application->getEvent(e);
    TProgram::application->handleEvent(e);
    EXPECT_EQ(bar->value, 100);
    destroy(bar);
}

struct KeyCase {
    bool vertical;
    std::uint16_t key;
    int expected;  // from value 50 of 0..100, page 10, arrow 1
};

TEST(ScrollBar, KeysOfTheVerticalAndTheHorizontalBar)
{
    const KeyCase cases[] = {
        {true, kbUp, 49},        {true, kbDown, 51},       {true, kbPgUp, 40},
        {true, kbPgDn, 60},      {true, kbCtrlPgUp, 0},    {true, kbCtrlPgDn, 100},
        {true, kbLeft, 50},      {false, kbLeft, 49},      {false, kbRight, 51},
        {false, kbCtrlLeft, 40}, {false, kbCtrlRight, 60}, {false, kbHome, 0},
        {false, kbEnd, 100},     {false, kbUp, 50},
    };
    for (const KeyCase& c : cases) {
        HeadlessApp h;
        auto* bar = new TScrollBar(c.vertical ? TRect(0, 0, 1, 10) : TRect(0, 0, 20, 1));
        TProgram::deskTop->insert(bar);
        bar->setParams(50, 0, 100, 10, 1);
        TEvent e;
        e.setKey(c.key);
        bar->handleEvent(e);
        EXPECT_EQ(bar->value, c.expected)
            << (c.vertical ? "vertical" : "horizontal") << " key 0x" << std::hex << c.key;
        EXPECT_EQ(e.what == evNothing, c.expected != 50) << "only keys it uses are consumed";
        destroy(bar);
    }
}

TEST(EventQueue, DoubleClickNeedsTheSameCellWithinTheDelay)
{
    struct Case {
        const char* name;
        int secondX;
        int waitMs;
        bool dbl;
    } cases[] = {
        {"same cell at once", 5, 0, true},
        {"same cell just inside the delay", 5, static_cast<int>(TEventQueue::doubleClickMs), true},
        {"same cell too late", 5, static_cast<int>(TEventQueue::doubleClickMs) + 1, false},
        {"another cell", 6, 0, false},
    };
    for (const Case& c : cases) {
        platform::HeadlessDriver d(80, 25);
        d.click(5, 5).wait(c.waitMs).click(c.secondX, 5).click(c.secondX, 5);
        TEventQueue q;
        TEvent e;
        std::vector<bool> doubles;
        for (int i = 0; i < 6; ++i) {
            q.next(e, d, {});
            if (e.what == evMouseDown)
                doubles.push_back(e.mouse.doubleClick);
        }
        // The third press never counts as a double of the second when that was a double.
        std::vector<bool> expected{false, c.dbl, !c.dbl};
        EXPECT_EQ(doubles, expected) << c.name;
    }
}

}  // namespace
