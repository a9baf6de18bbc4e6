/*
 * Paints one text view per case on a headless 40 by 10 screen and compares its rows, padding
 * included, with the expected ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/static_text.h"
#include "support/headless_app.h"
#include "support/screen_text.h"

namespace {

// The number of rows also sets the height of the view, so even an empty text lists one row, of
// blanks.
struct TextCase {
    const char* text;
    int width;
    std::vector<std::string> rows;
};

// GoogleTest prints a case through this operator when it fails; line feeds and \3 marks are
// spelled out to keep the text readable on one line.
std::ostream& operator<<(std::ostream& os, const TextCase& c)
{
    std::string shown;
    for (const char* p = c.text; *p; ++p)
        shown += *p == '\x03' ? std::string("\\3")
                 : *p == '\n' ? std::string("\\n")
                              : std::string(1, *p);
    return os << '"' << shown << "\" in " << c.width << " columns";
}

class StaticTextDraw : public testing::TestWithParam<TextCase> {};

TEST_P(StaticTextDraw, Rows)
{
    const TextCase& c = GetParam();
    HeadlessApp h(40, 10);
    int height = static_cast<int>(c.rows.size());
    auto* t = new TStaticText(TRect(0, 0, c.width, height), c.text);
    TProgram::application->insert(t);
    TProgram::application->paintScreen();
    for (int y = 0; y < height; ++y)
        EXPECT_EQ(h.driver().text(0, y, c.width), c.rows[static_cast<std::size_t>(y)])
            << "row " << y;
    destroy(t);
}

// A leading \3 centres its own line only: "cd" after the line feed starts at the left. An odd
// spare column goes to the right, as "cc" in 5 columns has 1 blank before it and 2 after. The
// literals are split after \x03 because a hex escape would take the "ab" that follows as more
// digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, StaticTextDraw,
    testing::Values(TextCase{"Error reading config.", 23, {"Error reading config.  "}},
                    TextCase{"one\ntwo", 6, {"one   ", "two   "}},
                    TextCase{"\x03"
                             "ab\ncd",
                             6,
                             {"  ab  ", "cd    "}},
                    TextCase{"\x03"
                             "ab\n\x03"
                             "\n\x03"
                             "xyz",
                             7,
                             {"  ab   ", "       ", "  xyz  "}},
                    // Wrapping at blanks keeps centring on the wrapped part of the line.
                    TextCase{"\x03"
                             "aa bb cc",
                             5,
                             {"aa bb", " cc  "}},
                    TextCase{"abcdefghij", 4, {"abcd", "efgh", "ij  "}},
                    // A line exactly as wide as the view is not wrapped; its blanks stay.
                    TextCase{" QUILLORY ", 10, {" QUILLORY "}}, TextCase{"", 3, {"   "}}));

}  // namespace
