// Event routing through groups, modal runs and the program's pending event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/commands.h"
#include "framework/desk_top.h"
#include "framework/dialog.h"
#include "framework/keys.h"
#include "support/headless_app.h"

namespace {

// Shared by the tests in this file, so a test that compares it clears it first.
std::vector<std::string> trace;

// Records every key it sees with its owner's phase; optionally consumes it.
class Recorder : public TView {
public:
    Recorder(TRect r, std::string aName, std::uint16_t opts, bool consume)
        : TView(r), name(std::move(aName)), consume_(consume)
    {
        options |= opts;
        // A plain view's mask does not let broadcasts through, so the bit is added here.
        eventMask |= evBroadcast;
    }
    void handleEvent(TEvent& e) override
    {
        TView::handleEvent(e);
        // The owner sets its phase while it hands an event round, so the value is meaningful only
        // during that call, and the view needs an owner.
        const char* phase = owner->phase == phPreProcess    ? "pre"
                            : owner->phase == phPostProcess ? "post"
                                                            : "focused";
        if (e.what == evKeyDown) {
            trace.push_back(name + ":" + phase);
            if (consume_)
                clearEvent(e);
        } else if (e.what == evMouseDown) {
            trace.push_back(name + ":mouse");
            // Mouse events are cleared whatever consume_ says; broadcasts below never are, so that
            // the next view gets them too.
            clearEvent(e);
        } else if (e.what == evBroadcast) {
            trace.push_back(name + ":broadcast");
        }
    }
    std::string name;

private:
    bool consume_;
};

// The views are inserted as pre, post, focus, yet the trace follows the phases, so the order of
// insertion does not decide. The view called other is neither current nor marked for a phase and
// sees no key.
TEST(Routing, KeysGoToPreProcessThenFocusedThenPostProcessViews)
{
    HeadlessApp h;
    trace.clear();
    TGroup g(TRect(0, 0, 20, 10));
    auto* pre = new Recorder(TRect(0, 0, 5, 1), "pre", ofPreProcess, false);
    auto* post = new Recorder(TRect(0, 1, 5, 2), "post", ofPostProcess, false);
    auto* focus = new Recorder(TRect(0, 2, 5, 3), "focus", ofSelectable, false);
    auto* other = new Recorder(TRect(0, 3, 5, 4), "other", 0, false);
    g.insert(pre);
    g.insert(post);
    g.insert(focus);
    g.insert(other);
    // Inserting a selectable view makes it current, and the focused phase depends on that.
    ASSERT_EQ(g.current, focus);
    TEvent e;
    e.setKey(kbF1);
    g.handleEvent(e);
    EXPECT_EQ(trace, (std::vector<std::string>{"pre:pre", "focus:focused", "post:post"}));
}

TEST(Routing, AConsumedKeyGoesNoFurther)
{
    HeadlessApp h;
    trace.clear();
    TGroup g(TRect(0, 0, 20, 10));
    g.insert(new Recorder(TRect(0, 1, 5, 2), "post", ofPostProcess, false));
    g.insert(new Recorder(TRect(0, 2, 5, 3), "focus", ofSelectable, true));
    TEvent e;
    e.setKey(kbF1);
    g.handleEvent(e);
    EXPECT_EQ(trace, (std::vector<std::string>{"focus:focused"}));
    EXPECT_EQ(e.what, evNothing);
}

// The views overlap in columns 5 to 9. The one inserted last is in front, which also puts it first
// in the broadcast.
TEST(Routing, MouseGoesToTheFrontMostViewUnderThePointerAndBroadcastsToAll)
{
    HeadlessApp h;
    trace.clear();
    TGroup g(TRect(0, 0, 20, 10));
    g.state |= sfSelected;  // an unselected group would take the first click to select itself
    g.insert(new Recorder(TRect(0, 0, 10, 5), "back", 0, false));
    g.insert(new Recorder(TRect(5, 0, 15, 5), "front", 0, false));
    TEvent e;
    e.what = evMouseDown;
    e.mouse.where = {7, 2};  // under both: the front one gets it
    g.handleEvent(e);
    // The click before was cleared by the view that took it, so the type has to be set again.
    e.what = evMouseDown;
    e.mouse.where = {2, 2};  // only under the back one
    g.handleEvent(e);
    e.what = evMouseDown;
    e.mouse.where = {18, 8};  // under neither
    g.handleEvent(e);
    message(&g, evBroadcast, cmDefault, nullptr);
    EXPECT_EQ(trace, (std::vector<std::string>{"front:mouse", "back:mouse", "front:broadcast",
                                               "back:broadcast"}));
}

// A dialog that ends its run on F2 and posts a command for the level beneath.
class PostingDialog : public TDialog {
public:
    PostingDialog() : TWindowInit(&TDialog::initFrame), TDialog(TRect(0, 0, 30, 8), "Posting") {}
    void handleEvent(TEvent& e) override
    {
        TDialog::handleEvent(e);
        if (e.what == evKeyDown && e.keyDown.keyCode == kbF2) {
            // Does not leave the handler: the command is noted and the lines below still run, so
            // the event can be posted before the modal loop ends.
            endModal(cmYes);
            TEvent posted;
            posted.setCommand(evCommand, cmQuit, nullptr);
            putEvent(posted);
            clearEvent(e);
        }
    }
};

TEST(Routing, AModalRunEndsWithItsCommandAndThePostedEventReachesTheLevelBeneath)
{
    HeadlessApp h;
    h.driver().key(kbF2);
    auto* d = new PostingDialog;
    EXPECT_EQ(TProgram::deskTop->execView(d), cmYes);
    EXPECT_EQ(d->owner, nullptr) << "execView removes the view it inserted";
    destroy(d);
    TEvent next;
    // No key is queued for this call; it returns the event that the dialog left pending.
    h.app->getEvent(next);
    EXPECT_EQ(next.what, evCommand);
    EXPECT_EQ(next.message.command, cmQuit);
    EXPECT_FALSE(h.driver().exhausted());
}

// Neither F3 nor Alt-B may end the run; the result has to come from the Esc behind them.
TEST(Routing, DialogTurnsEscIntoCancelAndIgnoresCommandsItDoesNotKnow)
{
    HeadlessApp h;
    h.driver().key(kbF3).key(kbAltB).key(kbEsc);
    auto* d = new TDialog(TRect(0, 0, 30, 8), "Plain");
    EXPECT_EQ(TProgram::deskTop->execView(d), cmCancel);
    destroy(d);
    EXPECT_FALSE(h.driver().exhausted());
}

TEST(Routing, CentredViewIsCentredWhenInserted)
{
    HeadlessApp h(100, 30);
    auto* d = new TDialog(TRect(0, 0, 30, 9), "Centred");
    // Set before the insert, since that is when the position is worked out: (100 - 30) / 2 = 35
    // and (28 - 9) / 2 = 9, rounded down.
    d->options |= ofCentered;
    TProgram::deskTop->insert(d);
    EXPECT_EQ(d->origin, (TPoint{35, 9}));  // desktop is 100 x 28
    destroy(d);
}

TEST(Palette, ColoursMapThroughEveryOwnersPalette)
{
    HeadlessApp h;
    auto* d = new TDialog(TRect(0, 0, 30, 8), "Colours");
    auto* v = new TView(TRect(1, 1, 5, 2));
    d->insert(v);
    // The dialog needs its place in the tree before colours are asked for, as an index is passed
    // up from owner to owner until the program turns it into an attribute.
    TProgram::deskTop->insert(d);
    // A plain view has no palette: index 6 is the dialog's static-text entry.
    EXPECT_EQ(v->getColor(6), 0x70);
    // Two indexes in one number, each mapped separately: 06 in the low byte gives 0x70, and 07 in
    // the high byte gives 0x20.
    EXPECT_EQ(v->getColor(0x0706), 0x2070);
    EXPECT_EQ(v->getColor(40), errorAttr) << "an index past the palette is the error colour";
    destroy(d);
}

}  // namespace
