// What the program tells at start, as a user meets it: settings it did not understand on the
// bottom row, each until the next key, and a terminal it cannot use before the screen opens.
#include "program_fixture.h"

namespace e2e {
namespace {

class StartNoticesTest : public ProgramTest {
protected:
    void SetUp() override
    {
        writeFile("QXDATA.DAT", configRecord("A.TXT", "Alpha") + configRecord("B.TXT", "Beta"));
        writeFile("A.TXT", "first bulletin\n");
        writeFile("B.TXT", "second bulletin\n");
    }
};

TEST_F(StartNoticesTest, EachSettingNotUnderstoodShowsUntilTheNextKeyWhichDoesNothingElse)
{
    PtyTerminal t = start({}, {.env = {"QUILLORY_CHARSET=ebcdic", "QUILLORY_TODAY=2027-01-01"}});
    // The list is open behind the notice, which stands where the status line stands.
    ASSERT_TRUE(showsAll(
        t, {{0, 24, " QUILLORY_TODAY=2027-01-01 is not understood: the system's date is used  "},
            {9, 8, "Alpha"}}));
    t.send(key::Down);
    ASSERT_TRUE(
        showsAt(t, 0, 24, " QUILLORY_CHARSET=ebcdic is not understood: code page 437 is used  "));
    t.send(key::Down);
    ASSERT_TRUE(showsAt(t, 0, 24, " Alt-X Quit"));
    // Neither key moved the list: Enter opens the first bulletin.
    t.send(key::Enter);
    ASSERT_TRUE(shows(t, "first bulletin"));
    t.send(key::Esc);
    ASSERT_TRUE(gone(t, "first bulletin"));
    t.send(key::Down);
    t.send(key::Enter);
    ASSERT_TRUE(shows(t, "second bulletin")) << "and keys work as ever afterwards";
    t.send(key::alt('x'));
    t.send(key::alt('x'));
    EXPECT_TRUE(endsRestored(t, 0));
}

TEST_F(StartNoticesTest, SettingsThatAreUnderstoodShowNoNotice)
{
    PtyTerminal t = start({}, {.env = {"QUILLORY_CHARSET=Windows-1252", "QUILLORY_TABS=4"}});
    ASSERT_TRUE(showsAll(t, {{0, 24, " Alt-X Quit"}, {9, 8, "Alpha"}}));
    t.send(key::Enter);
    ASSERT_TRUE(shows(t, "first bulletin")) << "the first key is the list's own";
    t.send(key::alt('x'));
    EXPECT_TRUE(endsRestored(t, 0));
}

TEST_F(StartNoticesTest, ANoticeFollowsAResize)
{
    PtyTerminal t = start({}, {.env = {"QUILLORY_TABS=many"}});
    const std::string notice = " QUILLORY_TABS=many is not understood: a tab shows as one glyph";
    ASSERT_TRUE(showsAt(t, 0, 24, notice));
    t.resize(100, 30);
    ASSERT_TRUE(showsAt(t, 0, 29, notice));
    t.send(key::Down);
    ASSERT_TRUE(showsAt(t, 0, 29, " Alt-X Quit"));
    t.send(key::alt('x'));
    EXPECT_TRUE(endsRestored(t, 0));
}

TEST_F(StartNoticesTest, WithoutTermItSaysWhatToSet)
{
    PtyTerminal t = start({}, {.cols = 100, .unset = {"TERM"}});
    ASSERT_TRUE(shows(
        t, "quillory: TERM is not set: name the terminal type, for example TERM=xterm-256color"));
    EXPECT_TRUE(t.waitExit().exitedWith(1));
}

}  // namespace
}  // namespace e2e
