// What a session served over the network needs: the idle limit, for someone who walks away,
// and a screen for a terminal type that the machine does not know.

#include <chrono>
#include <string>
#include <thread>

#include "program_fixture.h"

namespace e2e {
namespace {

class SessionTest : public ProgramTest {
protected:
    void SetUp() override
    {
        writeFile("QXDATA.DAT", configRecord("B.TXT", "Canteen"));
        writeFile("B.TXT", "Soup of the day\n");
    }
};

// The limit runs from the last key or click, and ends the program with status 0 wherever it
// waits: here in the Help box, where Alt-X does nothing.
TEST_F(SessionTest, IdleLimitEndsTheProgramAfterTheLastKeyOrClick)
{
    PtyOptions options;
    options.env = {"QUILLORY_IDLE_MS=700"};
    PtyTerminal t = start({}, options);
    ASSERT_TRUE(shows(t, "Canteen"));
    t.send(key::Enter);
    ASSERT_TRUE(shows(t, "Soup of the day"));
    t.send(key::F1);
    ASSERT_TRUE(shows(t, "Help"));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1400);
    auto lastInput = std::chrono::steady_clock::now();
    for (int i = 0; lastInput < until; ++i) {
        t.send(i % 2 ? key::Tab : mouse::click(0, 0));
        lastInput = std::chrono::steady_clock::now();
        t.pump(250);
        ASSERT_FALSE(t.waitExit(0).ended) << "ended while keys and clicks came";
    }
    EXPECT_TRUE(endsRestored(t, 0, 3000));
    EXPECT_GE(std::chrono::steady_clock::now() - lastInput, std::chrono::milliseconds(650));
}

// The family's entry is used and named on the bottom row until the first key, which does
// nothing else.
TEST_F(SessionTest, UnknownTerminalTypeTakesItsFamilysEntryAndSaysSo)
{
    struct Case {
        const char* term;
        const char* used;
        bool colours;
    };
    for (const Case& c : {Case{"xterm-nosuchterm", "xterm-256color", true},
                          Case{"nosuchterm-256color", "vt100", false}}) {
        SCOPED_TRACE(c.term);
        PtyTerminal t = start({}, {.env = {std::string("TERM=") + c.term}});
        ASSERT_TRUE(showsAll(t, {{0, 24,
                                  std::string(" Terminal type ") + c.term +
                                      " is not known here: " + c.used + " is used  "},
                                 {9, 8, "Canteen"}}));
        EXPECT_EQ(t.cell(9, 8).bg.kind != Colour::Kind::Default, c.colours) << t.cell(9, 8);
        t.send(key::Enter);
        ASSERT_TRUE(showsAt(t, 0, 24, " Alt-X Quit"));
        EXPECT_FALSE(t.find("Soup of the day"));
        t.send(key::Enter);
        ASSERT_TRUE(shows(t, "Soup of the day"));
        t.send(key::alt('x'));
        EXPECT_TRUE(endsRestored(t, 0));
    }
}

}  // namespace
}  // namespace e2e
