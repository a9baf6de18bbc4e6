// Terminals without an alternate screen (the Linux console, a VT100) keep whatever was last
// drawn: the program clears the screen and puts the cursor home on its way out, so that the
// shell's prompt comes back on an empty screen.

#include <csignal>
#include <string>

#include "program_fixture.h"

namespace e2e {
namespace {

struct WayOut {
    const char* name;
    void (*leave)(PtyTerminal&);
    bool byExit;  // false: the signal ends the program
};

TEST_F(ProgramTest, WithoutAnAlternateScreenTheScreenIsClearedOnEveryWayOut)
{
    writeFile("QXDATA.DAT", configRecord("B.TXT", "Canteen menu"));
    writeFile("B.TXT", "Soup of the day\n");
    const WayOut ways[] = {
        {"Alt-X", [](PtyTerminal& t) { t.send(key::alt('x')); }, true},
        {"SIGTERM", [](PtyTerminal& t) { t.sendSignal(SIGTERM); }, false},
    };
    for (const char* term : {"vt100", "linux"}) {
        for (const WayOut& way : ways) {
            SCOPED_TRACE(std::string("TERM=") + term + ", " + way.name);
            PtyTerminal t = start({}, {.env = {std::string("TERM=") + term}});
            ASSERT_TRUE(shows(t, "Canteen menu"));
            t.send(key::Enter);
            ASSERT_TRUE(shows(t, "Soup of the day"));
            // Otherwise leaving the alternate screen would empty the screen by itself.
            ASSERT_FALSE(t.alternateScreen()) << t.terminalState();
            way.leave(t);
            if (way.byExit) {
                EXPECT_TRUE(endsRestored(t, 0));
            } else {
                ProcessEnd end = t.waitExit();
                EXPECT_TRUE(end.killedBy(SIGTERM)) << end;
                EXPECT_TRUE(t.restored()) << t.terminalState();
            }
            bool blank = true;
            for (int y = 0; y < t.rows(); ++y)
                blank = blank && t.row(y) == std::string(static_cast<std::size_t>(t.cols()), ' ');
            EXPECT_TRUE(blank) << "the screen after the end:\n" << t.screen();
            EXPECT_EQ(t.cursor(), (Pos{0, 0}));
        }
    }
}

TEST_F(ProgramTest, WithAnAlternateScreenTheNormalScreenIsLeftAsItWas)
{
    writeFile("QXDATA.DAT", configRecord("B.TXT", "Canteen menu"));
    PtyTerminal t = start();
    ASSERT_TRUE(shows(t, "Canteen menu"));
    ASSERT_TRUE(t.alternateScreen()) << t.terminalState();
    t.send(key::alt('x'));
    EXPECT_TRUE(endsRestored(t, 0));
    // What the shell had shown comes back with the normal screen: nothing clears it.
    const std::string& out = t.output();
    const std::size_t left = out.rfind("\x1b[?1049l");
    ASSERT_NE(left, std::string::npos) << visible(out.substr(out.size() - 80));
    EXPECT_EQ(out.find("\x1b[2J", left), std::string::npos) << visible(out.substr(left));
    EXPECT_EQ(out.find("\x1b[J", left), std::string::npos) << visible(out.substr(left));
}

}  // namespace
}  // namespace e2e
