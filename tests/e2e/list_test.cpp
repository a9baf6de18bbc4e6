// The Select Bulletin dialog's list driven as a user drives it: the keys that a terminal
// sends, mouse clicks and the wheel.

#include <map>
#include <string>

#include "program_fixture.h"

namespace e2e {
namespace {

constexpr int kListTop = 8;  // screen row of the list's first visible row
constexpr int kListRows = 9;

std::string twoDigits(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }
std::string title(int item) { return "Bulletin " + twoDigits(item + 1); }

// The list row (0 to 8) drawn in the focus colour: the one whose background no other row has.
int focusedRow(const PtyTerminal& t)
{
    std::map<int, int> count;
    auto background = [&](int row) { return t.cell(40, kListTop + row).bg.index; };
    for (int row = 0; row < kListRows; ++row)
        ++count[background(row)];
    for (int row = 0; row < kListRows; ++row) {
        if (count[background(row)] == 1)
            return row;
    }
    return -1;
}

// Waits until the list shows `top` in its first row and has `focused` in the focus colour.
::testing::AssertionResult listShows(PtyTerminal& t, int top, int focused)
{
    int row = focused - top;
    auto holds = [&] {
        return t.text(8, kListTop, 13) == " " + title(top) + " " &&
               t.text(8, kListTop + row, 13) == " " + title(focused) + " " && focusedRow(t) == row;
    };
    if (t.waitFor(holds))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "wanted " << title(top) << " in the first row and " << title(focused)
           << " focused in row " << row << "; focus colour in row " << focusedRow(t)
           << "\nscreen:\n"
           << t.screen();
}

class ListTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        std::string config;
        for (int i = 0; i < 15; ++i) {
            std::string file = "B" + twoDigits(i + 1) + ".TXT";
            config += configRecord(file, title(i));
            writeFile(file, "This is bulletin " + twoDigits(i + 1) + ".\n");
        }
        writeFile("QXDATA.DAT", config);
    }
};

TEST_F(ListTest, KeysMoveTheFocusAndEnterOrADoubleClickOpensTheEntry)
{
    PtyTerminal t = start();
    ASSERT_TRUE(listShows(t, 0, 0));

    // The list's nine rows over fifteen entries; each key as xterm sends it.
    struct Step {
        const char* name;
        std::string_view keys;
        int top, focused;
    } steps[] = {
        {"Down", key::Down, 0, 1},
        {"Down", key::Down, 0, 2},
        {"PgDn", key::PgDn, 3, 11},  // a page of nine, the list scrolled to show it
        {"Ctrl-PgUp", key::CtrlPgUp, 0, 0},
        {"Up at the top", key::Up, 0, 0},
        {"End", key::End, 0, 8},  // the last visible row
        {"Ctrl-PgDn", key::CtrlPgDn, 6, 14},
        {"Down at the end", key::Down, 6, 14},
        {"Home", key::Home, 6, 6},  // the first visible row
        {"PgUp", key::PgUp, 0, 0},
        {"Down", key::Down, 0, 1},
        {"Down", key::Down, 0, 2},
        {"Down", key::Down, 0, 3},
        {"Down", key::Down, 0, 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        t.send(step.keys);
        ASSERT_TRUE(listShows(t, step.top, step.focused));
    }

    // Enter opens the focused entry, the first display window of the run.
    t.send(key::Enter);
    ASSERT_TRUE(showsAll(t, {{1, 4, "This is bulletin 05."}, {71, 3, "1"}}));
    t.send(key::Esc);
    ASSERT_TRUE(gone(t, "This is bulletin"));
    ASSERT_TRUE(listShows(t, 0, 4));

    // A double click on another entry opens it, in window number 2.
    int x = 20, y = kListTop + 6;
    t.send(mouse::click(x, y) + mouse::click(x, y));
    ASSERT_TRUE(showsAll(t, {{1, 4, "This is bulletin 07."}, {71, 3, "2"}}));
    t.send(key::Esc);
    ASSERT_TRUE(gone(t, "This is bulletin"));
    ASSERT_TRUE(listShows(t, 0, 6));

    // A single click only moves the focus.
    t.send(mouse::click(x, kListTop + 1));
    ASSERT_TRUE(listShows(t, 0, 1));
    EXPECT_FALSE(t.find("This is bulletin")) << t.screen();

    t.send(key::alt('x'));
    EXPECT_TRUE(endsRestored(t, 0));
}

TEST_F(ListTest, WheelOverTheListMovesTheFocus)
{
    PtyTerminal t = start();
    ASSERT_TRUE(listShows(t, 0, 0));
    t.send(mouse::wheelDown(30, 12) + mouse::wheelDown(30, 12) + mouse::wheelDown(30, 12));
    ASSERT_TRUE(listShows(t, 0, 3));
    t.send(mouse::wheelUp(30, 12));
    ASSERT_TRUE(listShows(t, 0, 2));
    // Over the list's scroll bar too.
    t.send(mouse::wheelDown(71, 12));
    ASSERT_TRUE(listShows(t, 0, 5)) << "the bar moves three steps a notch";
    // Over the desktop outside the modal dialog the wheel does nothing.
    t.send(mouse::wheelDown(2, 20));
    t.send(key::Space);
    ASSERT_TRUE(shows(t, "This is bulletin 06."));
}

}  // namespace
}  // namespace e2e
