// Terminals that show no colour, because NO_COLOR is set or because they have none: the
// program draws with its monochrome palette, so that text reads plain and what is chosen
// stands out in reverse video.

#include <string>

#include "program_fixture.h"

namespace e2e {
namespace {

struct NoColour {
    const char* name;
    std::vector<std::string> env;
};

// The cells from (x, y) on, by their look: '.' plain, 'B' bold, 'R' reverse, 'b' both, and
// '?' for any colour.
std::string looks(const PtyTerminal& t, int x, int y, int length)
{
    std::string s;
    for (int i = 0; i < length; ++i) {
        Cell c = t.cell(x + i, y);
        if (c.fg != Colour::defaultColour() || c.bg != Colour::defaultColour())
            s += '?';
        else
            s += c.reverse ? (c.bold ? 'b' : 'R') : (c.bold ? 'B' : '.');
    }
    return s;
}

TEST_F(ProgramTest, WithoutColourTheHelpBoxReadsPlainWithItsButtonInReverse)
{
    writeFile("QXDATA.DAT",
              configRecord("A.TXT", "Canteen menu") + configRecord("B.TXT", "Fire drill"));
    const NoColour terminals[] = {
        {"NO_COLOR=1", {"NO_COLOR=1"}},
        {"TERM=vt100", {"TERM=vt100"}},
    };
    for (const NoColour& nc : terminals) {
        SCOPED_TRACE(nc.name);
        PtyTerminal t = start({}, {.env = nc.env});
        ASSERT_TRUE(shows(t, "Fire drill"));
        ASSERT_TRUE(t.waitStable());  // the status line comes after the list
        // The focused entry in reverse, the next one plain; the status line in reverse with
        // its hot keys bold.
        EXPECT_EQ(looks(t, 8, 8, 14), "RRRRRRRRRRRRRR") << t.screen();
        EXPECT_EQ(looks(t, 8, 9, 14), "..............");
        EXPECT_EQ(looks(t, 0, 24, 13), "RbbbbbRRRRRRR");
        t.send(key::F1);
        ASSERT_TRUE(shows(t, "Use up/down arrow keys"));
        auto text = t.find("Use up/down arrow keys");
        ASSERT_TRUE(text);
        // The text row from frame to frame: plain from end to end.
        EXPECT_EQ(looks(t, 15, text->y, 50), std::string(50, '.'));
        auto ok = t.find("OK");
        ASSERT_TRUE(ok);
        EXPECT_EQ(looks(t, ok->x - 4, ok->y, 10), ".RRRbRRRR.")
            << "the default button, its hot key bold, then its shadow";
        t.send(key::Esc);
        ASSERT_TRUE(gone(t, "Use up/down arrow keys"));
        t.send(key::alt('x'));
        EXPECT_TRUE(endsRestored(t, 0));
    }
}

}  // namespace
}  // namespace e2e
