// The screen is written from each terminal's own capabilities (cursor moves, scrolling
// regions, repeats, padding marks): after scrolling both ways, every row of the text must
// read exactly, whatever the entry.

#include <string>
#include <vector>

#include "program_fixture.h"

namespace e2e {
namespace {

std::string numbered(int i)
{
    return "line " + std::to_string(i) + " " +
           std::string(static_cast<std::size_t>((i * 7) % 60), static_cast<char>('a' + i % 26));
}

class TerminalTypes : public ProgramTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TerminalTypes, ScrolledTextReadsExactly)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 80; ++i)
        lines.push_back(numbered(i));
    writeFile("QXDATA.DAT", configRecord("B.TXT", "Typed"));
    writeFile("B.TXT", textLines(lines));
    PtyOptions options;
    options.env = {std::string("TERM=") + GetParam()};
    PtyTerminal t = start({}, options);
    ASSERT_TRUE(shows(t, "Typed"));
    t.send(key::Enter);
    ASSERT_TRUE(shows(t, "line 17"));
    // Down and Up scroll by a line, PgDn by a page less one: the top line ends as line 20.
    for (int i = 0; i < 5; ++i)
        t.send(key::Down);
    t.send(key::PgDn);
    t.send(key::Up);
    t.send(key::Up);
    std::vector<Expect> rows;
    for (int i = 0; i < 18; ++i) {
        std::string text = numbered(20 + i);
        text.resize(76, ' ');
        rows.push_back({1, 4 + i, text});
    }
    EXPECT_TRUE(showsAll(t, rows));
    t.send(key::alt('x'));
    EXPECT_TRUE(endsRestored(t, 0));
}

std::string entryName(const ::testing::TestParamInfo<const char*>& entry)
{
    std::string name = entry.param;
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Entries, TerminalTypes,
                         ::testing::Values("xterm-256color", "xterm", "vt100", "linux", "screen"),
                         entryName);

}  // namespace
}  // namespace e2e
