// The screen is written from each terminal's own capabilities (cursor moves, scrolling
// regions, repeats, padding marks, left and right margins where the terminal has them): after
// scrolling both ways, every row of the text must read exactly, whatever the entry.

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

// Whether the output holds a setting of left and right margins, ESC [ n ; n s.
bool setsMargins(const std::string& out)
{
    auto digits = [&](std::size_t& i) {
        const std::size_t from = i;
        while (i < out.size() && out[i] >= '0' && out[i] <= '9')
            ++i;
        return i > from;
    };
    for (std::size_t at = out.find("\x1b["); at != std::string::npos;
         at = out.find("\x1b[", at + 1)) {
        std::size_t i = at + 2;
        if (digits(i) && i < out.size() && out[i] == ';' && digits(++i) && i < out.size() &&
            out[i] == 's')
            return true;
    }
    return false;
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
    // Only an entry that names left and right margins is asked for them. This terminal answers
    // that it has them: a line down then scrolls the window's text columns alone.
    const bool margins = std::string_view(GetParam()).starts_with("xterm");
    EXPECT_EQ(t.output().find("\x1b[?69$p") != std::string::npos, margins);
    EXPECT_EQ(t.output().find("\x1b[?69h") != std::string::npos, margins);
    const std::size_t before = t.output().size();
    t.send(key::Down);
    ASSERT_TRUE(showsAt(t, 1, 4, numbered(21)));
    const std::string down = t.output().substr(before);
    EXPECT_EQ(setsMargins(t.output()), margins);
    if (margins) {
        EXPECT_NE(down.find("\x1b[S"), std::string::npos) << visible(down);
        EXPECT_EQ(down.find("\xe2\x95\x91"), std::string::npos)
            << "the frame stays: " << visible(down);
    }
    t.send(key::alt('x'));
    EXPECT_TRUE(endsRestored(t, 0));
    EXPECT_EQ(t.output().find("\x1b[?69l") != std::string::npos, margins);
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
