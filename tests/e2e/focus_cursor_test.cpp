// QUILLORY_CURSOR=focus: the terminal's cursor, which screen readers and braille displays
// follow, stands on what has the focus at every level.

#include <string>

#include "program_fixture.h"

namespace e2e {
namespace {

class FocusCursorTest : public ProgramTest {
protected:
    void SetUp() override
    {
        writeFile("QXDATA.DAT",
                  configRecord("A.TXT", "Canteen menu") + configRecord("B.TXT", "Staff car park"));
        writeFile("A.TXT", "Soup of the day\n");
        writeFile("B.TXT", "Park in the marked bays\nand nowhere else\n");
    }
    // Waits until the cursor shows at the place.
    static ::testing::AssertionResult cursorAt(PtyTerminal& t, Pos where)
    {
        if (t.waitFor([&] { return t.cursorVisible() && t.cursor() == where; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "wanted the cursor shown at " << where << ", it is at " << t.cursor()
               << (t.cursorVisible() ? " shown" : " hidden") << "\n"
               << t.screen();
    }
    static Pos after(PtyTerminal& t, const std::string& text)
    {
        const std::optional<Pos> p = t.find(text);
        return p ? Pos{p->x + static_cast<int>(text.size()), p->y} : Pos{-1, -1};
    }
};

TEST_F(FocusCursorTest, TheCursorStandsOnTheFocusAtEveryLevel)
{
    PtyTerminal t = start({}, {.env = {"QUILLORY_CURSOR=focus"}});
    ASSERT_TRUE(shows(t, "Staff car park"));
    EXPECT_TRUE(cursorAt(t, {9, 8})) << "the focused entry";
    t.send(key::Down);
    EXPECT_TRUE(cursorAt(t, {9, 9}));
    t.send(key::F1);  // the list's Help box: its one button
    ASSERT_TRUE(shows(t, "OK"));
    EXPECT_TRUE(cursorAt(t, *t.find("OK")));
    t.send(key::Esc);
    EXPECT_TRUE(cursorAt(t, {9, 9}));
    t.send(key::Enter);
    ASSERT_TRUE(shows(t, "Park in the marked bays"));
    EXPECT_TRUE(cursorAt(t, {1, 4})) << "the window's first text row";
    t.send(key::Down);
    ASSERT_TRUE(shows(t, "and nowhere else"));
    EXPECT_TRUE(cursorAt(t, {1, 4})) << "it stays on the first row as the text scrolls";
    t.send("/");
    ASSERT_TRUE(shows(t, "Find"));
    t.send("bay");
    ASSERT_TRUE(shows(t, "   bay"));
    EXPECT_TRUE(cursorAt(t, after(t, "bay"))) << "the insertion point";
    t.send(key::Left);
    EXPECT_TRUE(cursorAt(t, {after(t, "bay").x - 1, after(t, "bay").y}));
    t.send(key::Tab);
    EXPECT_TRUE(cursorAt(t, *t.find("OK"))) << "the focused button";
    t.send(key::Tab);
    EXPECT_TRUE(cursorAt(t, *t.find("Cancel")));
    t.send(key::Esc);
    EXPECT_TRUE(cursorAt(t, {1, 4}));
    t.send(key::alt('x'));
    EXPECT_TRUE(endsRestored(t, 0));
}

// Without the setting the cursor shows only in the Find field, as ever.
TEST_F(FocusCursorTest, ByDefaultTheCursorShowsOnlyInTheFindField)
{
    PtyTerminal t = start();
    ASSERT_TRUE(shows(t, "Staff car park"));
    t.send(key::Enter);
    ASSERT_TRUE(shows(t, "Soup of the day"));
    EXPECT_FALSE(t.cursorVisible());
    t.send("/");
    ASSERT_TRUE(shows(t, "Find"));
    t.send("so");
    ASSERT_TRUE(shows(t, "   so"));
    EXPECT_TRUE(cursorAt(t, after(t, "so")));
    t.send(key::Tab);
    ASSERT_TRUE(t.waitFor([&] { return !t.cursorVisible(); })) << "on a button";
    t.send(key::Esc);
    ASSERT_TRUE(gone(t, "Find"));
    t.send(key::F1);
    ASSERT_TRUE(shows(t, "HELP"));
    EXPECT_FALSE(t.cursorVisible());
    t.send(key::Esc);
    t.send(key::alt('x'));
    EXPECT_TRUE(endsRestored(t, 0));
}

}  // namespace
}  // namespace e2e
