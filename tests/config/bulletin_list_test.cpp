// The bulletin list in a dialog shaped like Select Bulletin: keys, mouse, wheel and its bar.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "config/bulletin_list.h"
#include "framework/commands.h"
#include "framework/desk_top.h"
#include "framework/dialog.h"
#include "framework/keys.h"
#include "framework/scroll_bar.h"
#include "platform/clock.h"
#include "support/headless_app.h"
#include "support/scratch_dir.h"
#include "support/screen_text.h"

namespace {

// 66 x 11 at desktop (0,0), that is screen (0,1): the list's rows are screen rows 2..10 from
// column 1, its bar is column 64 with its down arrow on row 10.
constexpr int listX = 10;
// Two rows lie above item 0: the one over the desktop and the dialog's top frame. rowOf(8) is 10,
// the last visible row, so 9 or more points below the list.
constexpr int rowOf(int item) { return 2 + item; }  // with the list scrolled to its top
constexpr int barX = 64, barDownY = 10;

// Records what reaches the dialog: the list's selections, and the events the list left.
class ListDialog : public TDialog {
public:
    ListDialog() : TWindowInit(&TDialog::initFrame), TDialog(TRect(0, 0, 66, 11), "Select Bulletin")
    {
        bar = new TScrollBar(TRect(64, 1, 65, 10));
        list = new TBulletinList(TRect(1, 1, 64, 10), 1, bar, "QXDATA.DAT");
        insert(list);
        insert(bar);
    }

    // Mouse events and broadcasts are logged before TDialog handles them, because handling may
    // clear the event; a press that the list consumes is therefore still logged. Keys are recorded
    // afterwards, so only those still marked evKeyDown count as left over. The Esc from run() is
    // turned into a cancel by TDialog and so stays out of unhandledKeys.
    void handleEvent(TEvent& event) override
    {
        if (event.what == evMouseDown)
            log.push_back("down");
        if (event.what == evMouseUp)
            log.push_back("up");
        if (event.what == evBroadcast && event.message.command == cmDefault)
            log.push_back("default");
        if (event.what == evBroadcast && event.message.command == cmListItemSelected) {
            // The focus is read while the broadcast is being delivered, so the log names the item
            // at the moment of selection, not where the focus ends up later.
            log.push_back("selected " + std::to_string(list->focused));
            EXPECT_EQ(event.message.infoPtr, list);
        }
        TDialog::handleEvent(event);
        if (event.what == evKeyDown)
            unhandledKeys.push_back(event.keyDown.keyCode);
    }

    int selections() const
    {
        int n = 0;
        // Searching backwards from position 0 can match only at the start of the string, so this
        // is a prefix test: "selected 2" adds 1, "down" adds 0.
        for (const std::string& s : log)
            n += s.rfind("selected", 0) == 0;
        return n;
    }

    TBulletinList* list;
    TScrollBar* bar;
    std::vector<std::string> log;
    std::vector<std::uint16_t> unhandledKeys;
};

std::string joined(const std::vector<std::string>& v)
{
    std::string s;
    // The separator goes in only once s has text: "down" and "up" give "down, up", and an empty
    // log gives an empty string.
    for (const std::string& x : v)
        s += (s.empty() ? "" : ", ") + x;
    return s;
}

// A configuration of `count` current bulletins, "Title 00" to "Title nn", in a scratch directory.
class BulletinListTest : public testing::Test {
protected:
    void writeEntries(int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i) {
            char line[64];
            std::snprintf(line, sizeof line, "B%02d.TXT,Title %02d,R,930101,991231\n", i, i);
            text += line;
        }
        dir.write("QXDATA.DAT", text);
        platform::setToday(19950101);
    }
    void TearDown() override { platform::setToday(0); }

    // Runs the dialog with the script already given to h; Esc closes it at the end.
    void run(HeadlessApp& h, ListDialog* d)
    {
        // Queued after the caller's steps, so the dialog handles the whole script before it
        // closes.
        h.driver().key(kbEsc);
        // The call returns once the dialog has closed but does not delete it, which lets callers
        // inspect the final focus and log before they destroy it.
        TProgram::deskTop->execView(d);
        EXPECT_FALSE(h.driver().exhausted()) << "the script ran as planned";
    }

    ScratchDir dir;
};

// A page is nine rows: PgDn goes from 0 to 9, while from 5 it would reach 14 and is held at 11.
// Home and End stay within the visible rows: with item 3 at the top Home gives 3, and with item 0
// at the top End gives 8. The Ctrl forms go to the ends of the whole list.
TEST_F(BulletinListTest, KeysMoveTheFocusAsTheFrameworkListDoes)
{
    struct Case {
        const char* name;
        short start;
        std::uint16_t key;
        short focused;
        // When false, the key must turn up in unhandledKeys; when true, that vector must be empty.
        bool consumed;
        int selections;
    };
    // 12 entries in 9 rows: starting at 11 the top item is 3.
    const Case cases[] = {
        {"Up", 5, kbUp, 4, true, 0},
        {"Up at the top", 0, kbUp, 0, true, 0},
        {"Down", 5, kbDown, 6, true, 0},
        {"Down at the bottom", 11, kbDown, 11, true, 0},
        {"PgDn", 0, kbPgDn, 9, true, 0},
        {"PgDn clamped", 5, kbPgDn, 11, true, 0},
        {"PgUp", 11, kbPgUp, 2, true, 0},
        {"PgUp clamped", 5, kbPgUp, 0, true, 0},
        {"Home, scrolled", 11, kbHome, 3, true, 0},
        {"End, at the top", 0, kbEnd, 8, true, 0},
        {"Ctrl-PgDn", 0, kbCtrlPgDn, 11, true, 0},
        {"Ctrl-PgUp", 11, kbCtrlPgUp, 0, true, 0},
        {"Ctrl-E is Up", 5, kbCtrlE, 4, true, 0},
        {"Ctrl-X is Down", 5, kbCtrlX, 6, true, 0},
        {"Right in one column", 5, kbRight, 5, false, 0},
        {"Left in one column", 5, kbLeft, 5, false, 0},
        {"Space selects the focused entry", 7, kbSpace, 7, true, 1},
        {"a letter", 5, static_cast<std::uint16_t>(bk::charKey('a')), 5, false, 0},
    };
    writeEntries(12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessApp h;
        auto* d = new ListDialog;
        // Set directly rather than by keys, so the script holds just the key under test and the
        // closing Esc.
        d->list->focusItemNum(c.start);
        h.driver().key(c.key);
        run(h, d);
        EXPECT_EQ(d->list->focused, c.focused);
        // The bar tracks the focused item, not the top one: End from the top leaves it at 8
        // although nothing has scrolled.
        EXPECT_EQ(d->bar->value, c.focused) << "the bar follows the focus";
        EXPECT_EQ(d->unhandledKeys,
                  c.consumed ? std::vector<std::uint16_t>{} : std::vector<std::uint16_t>{c.key})
            << "keys the list and the dialog left";
        EXPECT_EQ(d->selections(), c.selections) << joined(d->log);
        destroy(d);
    }
}

TEST_F(BulletinListTest, ALetterOrDigitMovesToTheNextTitleThatBeginsWithIt)
{
    dir.write("QXDATA.DAT", "A.TXT,Welcome,R,930101,991231\n"
                            "B.TXT,  staff telephone directory,R,930101,991231\n"
                            "C.TXT,Safety notice,R,930101,991231\n"
                            "D.TXT,2027 holidays,R,930101,991231\n"
                            "E.TXT,Staff car park,R,930101,991231\n"
                            "F.TXT,Winter heating,R,930101,991231\n");
    platform::setToday(19950101);
    struct Case {
        const char* name;
        short start;
        char typed;
        short focused;
        bool consumed;
        int selections;
    };
    const Case cases[] = {
        {"the next title with the letter, leading blanks aside", 0, 's', 1, true, 0},
        {"case aside", 0, 'S', 1, true, 0},
        {"on from the focused entry", 1, 's', 2, true, 0},
        {"and on", 2, 's', 4, true, 0},
        {"wrapping past the end", 4, 's', 1, true, 0},
        {"the focused entry itself, when it is the only one", 0, 'w', 5, true, 0},
        {"wrapping to the only one", 5, 'w', 0, true, 0},
        {"a digit", 0, '2', 3, true, 0},
        {"no title with the letter: nothing happens", 2, 'x', 2, false, 0},
        {"a blank is no letter: it still selects", 3, ' ', 3, true, 1},
        {"nor is punctuation", 3, '/', 3, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessApp h;
        auto* d = new ListDialog;
        d->list->focusItemNum(c.start);
        const auto key = bk::charKey(static_cast<unsigned char>(c.typed));
        h.driver().key(key);
        run(h, d);
        EXPECT_EQ(d->list->focused, c.focused);
        EXPECT_EQ(d->unhandledKeys,
                  c.consumed ? std::vector<std::uint16_t>{} : std::vector<std::uint16_t>{key});
        EXPECT_EQ(d->selections(), c.selections) << joined(d->log);
        destroy(d);
    }
    // Alt with a letter carries no character: it is no typed letter.
    HeadlessApp h;
    auto* d = new ListDialog;
    h.driver().key(kbAltS);
    run(h, d);
    EXPECT_EQ(d->list->focused, 0);
    destroy(d);
}

TEST_F(BulletinListTest, EnterIsLeftToTheDialog)
{
    writeEntries(3);
    HeadlessApp h;
    auto* d = new ListDialog;
    h.driver().key(kbEnter);
    run(h, d);
    // Comparing the whole log also proves that cmDefault came just once.
    EXPECT_EQ(joined(d->log), "default")
        << "the dialog turned Enter into cmDefault, the list selected nothing";
    destroy(d);
}

TEST_F(BulletinListTest, AnEmptyListShowsEmptyAndIgnoresKeysAndClicks)
{
    // The file exists but has no records, which differs from a missing configuration.
    writeEntries(0);
    HeadlessApp h;
    auto* d = new ListDialog;
    EXPECT_EQ(d->list->range, 0);
    EXPECT_EQ(d->bar->maxVal, 0);
    // This runs at its place in the script, while the dialog is on screen. The text starts in
    // column 2, one column inside the list.
    h.driver().check([](const platform::HeadlessDriver& drv) {
        EXPECT_EQ(drv.text(2, rowOf(0), 7), "<empty>") << screenDump(drv);
    });
    // Each of these would move or select in a filled list. Space and the double click matter most,
    // as focused is 0 here although there is no item 0 to select.
    h.driver().key(kbDown).key(kbEnd).key(kbCtrlPgDn).key(kbSpace);
    h.driver().click(listX, rowOf(3)).doubleClick(listX, rowOf(0)).wheelDown(listX, rowOf(0));
    h.driver().click(barX, barDownY);
    run(h, d);
    EXPECT_EQ(d->list->focused, 0);
    EXPECT_EQ(d->list->topItem, 0);
    EXPECT_EQ(d->bar->value, 0);
    EXPECT_EQ(d->selections(), 0) << joined(d->log);
    destroy(d);
}

// Five entries are items 0 to 4, yet the bar runs from 0 to 5. The page step is 8, one less than
// the nine visible rows, so a page keeps one row in view.
TEST_F(BulletinListTest, TheBarIsOnePositionLongerThanTheList)
{
    writeEntries(5);
    HeadlessApp h;
    auto* d = new ListDialog;
    EXPECT_EQ(d->bar->minVal, 0);
    EXPECT_EQ(d->bar->maxVal, 5);
    EXPECT_EQ(d->bar->arStep, 1);
    EXPECT_EQ(d->bar->pgStep, 8);
    // The returned lambda copies y because it runs later, from the script, when this call is long
    // over.
    auto thumbAt = [](int y) {
        return [y](const platform::HeadlessDriver& drv) {
            EXPECT_EQ(utf8Text(drv, barX, y, 1), "■") << "thumb on row " << y << "\n"
                                                      << screenDump(drv);
            // Row 9 is the lowest the thumb can reach. It is looked at for every y, so a thumb
            // drawn there as well would be noticed.
            EXPECT_EQ(utf8Text(drv, barX, barDownY - 1, 1), y == barDownY - 1 ? "■" : "▒");
        };
    };
    // With the last entry focused the thumb stands one row short of the bottom; the down
    // arrow moves the bar to 5, which the list takes back to its last entry.
    h.driver().key(kbCtrlPgDn).check(thumbAt(barDownY - 2));
    h.driver().click(barX, barDownY).check(thumbAt(barDownY - 2));
    run(h, d);
    EXPECT_EQ(d->list->focused, 4);
    EXPECT_EQ(d->bar->value, 4);
    destroy(d);
}

TEST_F(BulletinListTest, AClickMovesTheFocusWithoutSelecting)
{
    writeEntries(5);
    HeadlessApp h;
    auto* d = new ListDialog;
    // No item has the number -1, so a check that never ran would fail the comparison with 3.
    short afterFirst = -1;
    h.driver().click(listX, rowOf(3)).check([&](const platform::HeadlessDriver&) {
        afterFirst = d->list->focused;
    });
    // Below the last entry: the nearest entry, the last.
    h.driver().click(listX, rowOf(7));
    // The lambda above holds references to afterFirst and d, and it runs inside this call, while
    // both still exist.
    run(h, d);
    EXPECT_EQ(afterFirst, 3);
    EXPECT_EQ(d->list->focused, 4);
    EXPECT_EQ(d->selections(), 0) << joined(d->log);
    destroy(d);
}

TEST_F(BulletinListTest, ADoubleClickSelectsAtTheSecondPressAndLeavesTheRelease)
{
    writeEntries(12);
    HeadlessApp h;
    auto* d = new ListDialog;
    // Both presses land on item 2, so the focus is already there when the second one selects.
    h.driver().doubleClick(listX, rowOf(2));
    run(h, d);
    EXPECT_EQ(d->list->focused, 2);
    // The list reads the first release itself; the second is still pending after the
    // selection and reaches the dialog.
    EXPECT_EQ(joined(d->log), "down, down, selected 2, up");
    destroy(d);
}

TEST_F(BulletinListTest, ADoubleClickNeedsTheSameButtonTwice)
{
    struct Case {
        std::uint8_t first, second;
        int selections;
    } cases[] = {
        {platform::kMouseLeft, platform::kMouseLeft, 1},
        {platform::kMouseLeft, platform::kMouseRight, 0},
        {platform::kMouseRight, platform::kMouseLeft, 0},
    };
    writeEntries(12);
    for (const Case& c : cases) {
        // The casts are needed because a std::uint8_t would be printed as a character.
        SCOPED_TRACE(testing::Message() << "buttons " << int(c.first) << " then " << int(c.second));
        HeadlessApp h;
        auto* d = new ListDialog;
        // No wait stands between the steps, so the presses are close enough for a double click in
        // every case and the buttons alone decide.
        h.driver()
            .press(listX, rowOf(2), c.first)
            .release(listX, rowOf(2), c.first)
            .press(listX, rowOf(2), c.second)
            .release(listX, rowOf(2), c.second);
        run(h, d);
        EXPECT_EQ(d->list->focused, 2) << "each press moves the focus";
        EXPECT_EQ(d->selections(), c.selections) << joined(d->log);
        destroy(d);
    }
}

// The focus moves by the repeats divided by four, rounded down: seven repeats move it once, eight
// twice, and twelve take it from 3 to 6.
TEST_F(BulletinListTest, DraggingOutsideScrollsOneEntryOnEveryFourthRepeat)
{
    struct Case {
        const char* name;
        short pressed;
        // Row 1 is the dialog's top frame and row 11 its bottom frame, just outside list rows 2 to
        // 10.
        int outsideY;  // screen row the pointer is dragged to
        int repeats;
        short focused;
    };
    // clang-format off
    const Case cases[] = {
        {"above, three repeats", 8, 1, 3, 8},
        {"above, four repeats", 8, 1, 4, 7},
        {"above, seven repeats", 8, 1, 7, 7},
        {"above, eight repeats", 8, 1, 8, 6},
        {"below, four repeats", 3, 11, 4, 4},
        {"below, twelve repeats", 3, 11, 12, 6},
    };
    // clang-format on
    writeEntries(12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessApp h;
        auto* d = new ListDialog;
        // Repeats come 300 ms after the press, then every 50 ms.
        h.driver().press(listX, rowOf(c.pressed)).move(listX, c.outsideY);
        // The extra millisecond puts the release after the last wanted repeat and before the next:
        // four repeats wait 451 ms, with the fourth due at 450 and the fifth at 500.
        h.driver().wait(300 + 50 * (c.repeats - 1) + 1).release(listX, c.outsideY);
        run(h, d);
        EXPECT_EQ(d->list->focused, c.focused);
        EXPECT_EQ(d->selections(), 0);
        destroy(d);
    }
}

TEST_F(BulletinListTest, TheWheelMovesTheFocusOneEntryPerNotch)
{
    writeEntries(12);
    HeadlessApp h;
    auto* d = new ListDialog;
    std::vector<short> seen;
    auto record = [&](const platform::HeadlessDriver&) { seen.push_back(d->list->focused); };
    h.driver().wheelDown(listX, rowOf(4)).check(record).wheelDown(listX, rowOf(4)).check(record);
    h.driver()
        .wheelUp(listX, rowOf(4))
        .check(record)
        .wheelUp(listX, rowOf(4))
        .wheelUp(listX, rowOf(4))
        .check(record);
    // The sideways wheel, over the list and over its bar, moves nothing.
    h.driver()
        .wheelDown(listX, rowOf(4))
        .wheelRight(listX, rowOf(4))
        .wheelLeft(listX, rowOf(4))
        .wheelRight(barX, rowOf(4))
        .wheelLeft(barX, rowOf(4))
        .check(record);
    run(h, d);
    EXPECT_EQ(seen, (std::vector<short>{1, 2, 1, 0, 1}));
    destroy(d);
}

TEST_F(BulletinListTest, ShowsTheTitlesWhole)
{
    writeEntries(12);
    HeadlessApp h;
    auto* d = new ListDialog;
    h.driver().check([](const platform::HeadlessDriver& drv) {
        for (int i = 0; i < 9; ++i) {
            char title[16];
            std::snprintf(title, sizeof title, "Title %02d", i);
            EXPECT_EQ(drv.text(2, rowOf(i), 8), title) << screenDump(drv);
        }
    });
    run(h, d);
    // Item 11 is copied in full despite the limit of 5, so the buffer has to hold the whole title.
    char text[256];
    d->list->getText(text, 11, 5);
    EXPECT_STREQ(text, "Title 11") << "the maximum length is not consulted";
    destroy(d);
}

}  // namespace
