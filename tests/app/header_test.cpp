// The banner on screen rows 1 and 2, from the header message file or the built-in lines.
#include <gtest/gtest.h>

#include <optional>

#include "framework/keys.h"
#include "support/program_run.h"
#include "support/screen_text.h"

namespace {

// The blank stands where the line read still held its LF: "abc\n" shows as "abc ", while "xyz" at
// the end of the file has none.
struct Shown {
    int x;
    std::string text;  // CP437 bytes as they stand on screen (a view's trailing blank included)
};

struct HeaderCase {
    // Printed in failures through operator<<. The test's own name is made from the index, as gtest
    // allows no spaces or punctuation there.
    const char* name;
    std::optional<std::string> file;  // nullopt: no header file
    std::optional<Shown> row1;
    std::optional<Shown> row2;
};

std::ostream& operator<<(std::ostream& os, const HeaderCase& c) { return os << c.name; }

// The desktop pattern with the shown text laid over it.
std::string expectedRow(const std::optional<Shown>& shown)
{
    std::string row(80, '\xB0');
    // As many cells are replaced as are laid down, so the row stays 80 wide.
    if (shown)
        row.replace(static_cast<std::size_t>(shown->x), shown->text.size(), shown->text);
    return row;
}

class Header : public testing::TestWithParam<HeaderCase> {};

TEST_P(Header, Rows)
{
    const HeaderCase& c = GetParam();
    ProgramRun p;
    p.dir.write("QXDATA.DAT", "");
    // A missing file and an empty one are different cases: the first brings the built-in lines,
    // the second leaves both rows bare.
    if (c.file)
        p.dir.write("QXMSG.DAT", *c.file);
    p.driver()
        .check([&c](const platform::HeadlessDriver& d) {
            EXPECT_EQ(d.row(1), expectedRow(c.row1)) << utf8Row(d, 1);
            EXPECT_EQ(d.row(2), expectedRow(c.row2)) << utf8Row(d, 2);
        })
        .key(kbAltX);
    p.run();
    EXPECT_FALSE(p.driver().exhausted());
}

// Lengths around the 50 characters that one read takes. With 49 the LF still fits; with 50 it is
// left over and reads as an empty second line; with 60 the ten digits become the second line and
// "second" is not reached.
const std::string s49(49, 'a');
const std::string s50(50, 'b');
const std::string s60 = std::string(50, 'c') + "0123456789";

// Texts are centred at 40 less half their length, rounded down, the blank included: "abc " starts
// at 40 - 2 = 38, "xyz" at 40 - 1 = 39 and "second " at 40 - 3 = 37.
INSTANTIATE_TEST_SUITE_P(
    Cases, Header,
    testing::Values(HeaderCase{"missing file: built-in lines", std::nullopt,
                               Shown{34, " Ferrandane "}, Shown{35, " QUILLORY "}},
                    HeaderCase{"empty file", std::string(), std::nullopt, std::nullopt},
                    HeaderCase{"first line empty, second of three", std::string("\nabc\n"),
                               std::nullopt, Shown{38, "abc "}},
                    HeaderCase{"three characters without LF", std::string("xyz"), Shown{39, "xyz"},
                               std::nullopt},
                    HeaderCase{"49 characters", s49 + "\nsecond\n", Shown{15, s49 + " "},
                               Shown{37, "second "}},
                    HeaderCase{"50 characters: the LF left over hides the second line",
                               s50 + "\nsecond\n", Shown{15, s50}, std::nullopt},
                    HeaderCase{"60 characters: the rest is the second line", s60 + "\nsecond\n",
                               Shown{15, std::string(50, 'c')}, Shown{35, "0123456789 "}},
                    HeaderCase{"CR LF reads as LF", std::string("one\r\ntwo\r\n"),
                               Shown{38, "one "}, Shown{38, "two "}},
                    HeaderCase{"control bytes stay glyphs", std::string("a\x1b[2J\x07z\n"),
                               Shown{36, "a\x1b[2J\x07z "}, std::nullopt},
                    HeaderCase{"Ctrl-Z ends the file", std::string("top\n\x1aignored\n"),
                               Shown{38, "top "}, std::nullopt}),
    [](const testing::TestParamInfo<HeaderCase>& p) { return "case" + std::to_string(p.index); });

}  // namespace
