// Finding a name in a bulletin and typing a letter in the list, with the keys a terminal
// sends, as a new user goes about it.

#include <map>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace e2e {
namespace {

// The display window's text starts at screen (1,4).
constexpr int kTextX = 1;
constexpr int kTextTop = 4;

class FindTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        writeFile("QXDATA.DAT", configRecord("WELCOME.TXT", "Welcome") +
                                    configRecord("CAR.TXT", "Staff car park") +
                                    configRecord("PHONE.TXT", "Staff telephone directory"));
        writeFile("WELCOME.TXT", "Welcome.\n");
        writeFile("CAR.TXT", "Park in the marked bays.\n");
        std::vector<std::string> lines = {"STAFF TELEPHONE DIRECTORY", ""};
        const std::map<int, std::string> ellisons = {
            {12, "Ellison, Brenda"}, {25, "Ellison, Colin"}, {31, "Ellison, Ruth"}};
        for (int i = 1; i <= 40; ++i) {
            auto e = ellisons.find(i);
            std::string name = e != ellisons.end() ? e->second : "Abbott, No " + std::to_string(i);
            lines.push_back("  " + std::to_string(1000 + i) + "  " + name);
        }
        lines.push_back("Mrs ellison-Price has moved to the Harbour Street office.");
        writeFile("PHONE.TXT", textLines(lines));
    }
};

::testing::AssertionResult topIs(PtyTerminal& t, const std::string& text)
{
    return showsAt(t, kTextX, kTextTop, text);
}

TEST_F(FindTest, FindASurnameNextPreviousNotFoundAndACapital)
{
    PtyTerminal t = start();
    ASSERT_TRUE(shows(t, "Staff telephone directory"));

    // Two titles begin with S: the second S reaches the directory.
    t.send("ss");
    t.waitStable();
    t.send(key::Enter);
    ASSERT_TRUE(topIs(t, "STAFF TELEPHONE DIRECTORY"));

    // The Find box, with the cursor in its field.
    t.send("/");
    ASSERT_TRUE(shows(t, " Find "));
    ASSERT_TRUE(t.waitFor([&] {
        return t.cursorVisible() && t.cursor() == Pos{22, 10};
    })) << t.cursor()
        << " " << t.terminalState();
    t.send("ellison");
    ASSERT_TRUE(t.waitFor([&] { return t.cursor() == Pos{29, 10}; })) << t.cursor();
    t.send(key::Enter);
    ASSERT_TRUE(topIs(t, "  1012  Ellison, Brenda"));
    EXPECT_TRUE(gone(t, " Find "));
    EXPECT_TRUE(t.waitFor([&] { return !t.cursorVisible(); })) << "hidden again with the box gone";
    // The match stands out from the text beside it.
    EXPECT_NE(t.cell(kTextX + 8, kTextTop).bg, t.cell(kTextX + 16, kTextTop).bg);
    EXPECT_EQ(t.cell(kTextX + 8, kTextTop).bg, t.cell(kTextX + 8, kTextTop + 13).bg)
        << "the next match in view";

    // n through every match, the lower-case one in the last line too, and round again.
    t.send("n");
    ASSERT_TRUE(topIs(t, "  1025  Ellison, Colin"));
    t.send("n");
    ASSERT_TRUE(topIs(t, "  1031  Ellison, Ruth"));
    t.send("n");
    ASSERT_TRUE(topIs(t, "Mrs ellison-Price"));
    t.send("n");
    ASSERT_TRUE(topIs(t, "  1012  Ellison, Brenda")) << "wrapped";
    // N back past the start.
    t.send("N");
    ASSERT_TRUE(topIs(t, "Mrs ellison-Price"));
    t.send("N");
    ASSERT_TRUE(topIs(t, "  1031  Ellison, Ruth"));

    // A word that is not there: the message, and the window stays until the next key.
    t.send(key::F7);
    ASSERT_TRUE(shows(t, " Find "));
    t.send("Zebra");
    t.send(key::Enter);
    ASSERT_TRUE(showsAt(t, 0, 24, " Not found: Zebra   "));
    EXPECT_TRUE(topIs(t, "  1031  Ellison, Ruth"));
    // That key only takes the message away.
    t.send(key::Down);
    ASSERT_TRUE(showsAt(t, 0, 24, " Alt-X Quit"));
    EXPECT_TRUE(topIs(t, "  1031  Ellison, Ruth"));
    t.send(key::Down);
    ASSERT_TRUE(topIs(t, "  1032  Abbott, No 32"));

    // With a capital the case counts: the lower-case line is passed over.
    t.send("/");
    ASSERT_TRUE(shows(t, " Find "));
    t.send("Ellison" + std::string(key::Enter));
    ASSERT_TRUE(topIs(t, "  1012  Ellison, Brenda"))
        << "from the line after the first shown, wrapping";
    t.send("N");
    ASSERT_TRUE(topIs(t, "  1031  Ellison, Ruth")) << "not Mrs ellison-Price";

    // Help is the window's own, unchanged.
    t.send(key::F1);
    ASSERT_TRUE(shows(t, "PgUp/PgDn to scroll."));
    t.send(key::Esc);
    ASSERT_TRUE(gone(t, "PgUp/PgDn to scroll."));

    t.send(key::alt('x'));
    EXPECT_TRUE(endsRestored(t, 0));
}

}  // namespace
}  // namespace e2e
