// Finding a text over the stored lines, without any window.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "platform/text_decoding.h"
#include "reader/find_text.h"

// Checks the text search on plain in-memory lines, so every expected column can be counted by
// hand. findLine picks the next line with a match and goes round the ends, matchColumns and
// shownMatches give the places of a text within one line, and columnToShow gives the sideways
// scroll that brings a match into view. Most tests walk a table of cases and print the case's name
// on failure. The two stream operators let GoogleTest print a mismatch as lines and columns.
std::ostream& operator<<(std::ostream& os, const ShownMatch& m)
{
    return os << "{column " << m.column << ", " << m.columns << " columns}";
}

// Leaves out the match's width in columns, so a failure message shows the line and column only.
std::ostream& operator<<(std::ostream& os, const LineMatch& m)
{
    return os << "line " << m.line << " column " << m.column;
}

namespace {

// Five lines: the same surname in lines 1 and 4, a word in two cases in lines 1 and 3, an
// empty line, and a match only in the last line.
const BulletinLines directory = {
    "Staff list",
    "Abbott, Alan     Sales",
    "",
    "Brown, Ann       sales north",
    "Abbott, Brenda   Payroll",
};
// One search over directory; expected is nullopt where the text must not be found.
struct FindCase {
    const char* name;
    std::string text;
    int from;  // the first line shown
    bool forward;
    std::optional<LineMatch> expected;
};

TEST(FindLine, OverTheStoredLines)
{
    const FindCase cases[] = {
        {"forward from the line after the first shown", "abbott", 0, true, LineMatch{1, 0}},
        {"the next match", "abbott", 1, true, LineMatch{4, 0}},
        {"wraps to the first line", "abbott", 4, true, LineMatch{1, 0}},
        {"wraps to line 0 itself", "staff", 3, true, LineMatch{0, 0}},
        {"the line shown first comes last", "alan", 1, true, LineMatch{1, 8}},
        {"previous", "abbott", 4, false, LineMatch{1, 0}},
        {"previous wraps to the last line", "abbott", 1, false, LineMatch{4, 0}},
        {"previous from line 0 starts at the last line", "brown", 0, false, LineMatch{3, 0}},
        {"no capital: case is ignored", "sales", 0, true, LineMatch{1, 17}},
        {"no capital: the lower-case one too", "sales", 1, true, LineMatch{3, 17}},
        {"a capital: case must match", "Sales", 1, true, LineMatch{1, 17}},
        {"a capital anywhere in the text counts", "sALES", 0, true, std::nullopt},
        {"all capitals find nothing written otherwise", "SALES", 0, true, std::nullopt},
        {"a match only in the last stored line", "payroll", 0, true, LineMatch{4, 17}},
        {"the last stored line, backward", "payroll", 0, false, LineMatch{4, 17}},
        {"a view scrolled past the text searches from the first line", "abbott", 500, true,
         LineMatch{1, 0}},
        {"and backward from the last line", "abbott", 500, false, LineMatch{4, 0}},
        {"the first match of the line, not a later one", "a", 2, true, LineMatch{3, 7}},
        {"a text longer than any line", std::string(40, 'a'), 0, true, std::nullopt},
        {"nowhere", "zebra", 2, true, std::nullopt},
        {"an empty text finds nothing", "", 0, true, std::nullopt},
    };
    for (const FindCase& c : cases)
        EXPECT_EQ(findLine(directory, c.text, c.from, c.forward), c.expected) << c.name;
}

TEST(FindLine, NoLinesAndEmptyLines)
{
    EXPECT_EQ(findLine({}, "a", 0, true), std::nullopt) << "a bulletin of no lines";
    EXPECT_EQ(findLine(BulletinLines{}, "Staff", 0, false), std::nullopt);
    const BulletinLines withEmpty = {"x", "", "y x"};
    EXPECT_EQ(findLine(withEmpty, "x", 0, true), (LineMatch{2, 2})) << "an empty line is passed";
}

TEST(FindLine, EveryMatchOfALineForTheHighlight)
{
    EXPECT_EQ(matchColumns("Abbott, abbott and ABBOTT", "abbott"), (std::vector<int>{0, 8, 19}));
    EXPECT_EQ(matchColumns("Abbott, abbott and ABBOTT", "Abbott"), (std::vector<int>{0}));
    // After a match the search goes on behind it: the "aa" at column 1 shares a character with the
    // one at 0, so the next is at 2.
    EXPECT_EQ(matchColumns("aaaa", "aa"), (std::vector<int>{0, 2})) << "matches do not overlap";
    EXPECT_EQ(matchColumns("tab\there", "\there"), (std::vector<int>{3}))
        << "bytes as shown, a tab too";
    EXPECT_TRUE(matchColumns("abc", "").empty());
    EXPECT_TRUE(matchColumns("", "a").empty());
}

TEST(FindLine, SidewaysOnlyAsFarAsTheMatchNeeds)
{
    struct Case {
        const char* name;
        int first, width, column, length, expected;
    };
    // A match that ends too far right moves the view to column + length - width: 100 + 6 - 76 =
    // 30. The same sum for the match wider than the view gives 30 + 20 - 10 = 40, which would hide
    // its start, so its own column 30 is expected instead.
    const Case cases[] = {
        {"in view: no move", 0, 76, 10, 6, 0},
        {"ends on the last column: no move", 0, 76, 70, 6, 0},
        {"past the visible columns: its end on the last one", 0, 76, 100, 6, 30},
        {"one column past", 0, 76, 71, 6, 1},
        {"left of the view: its start on the first column", 40, 76, 10, 6, 10},
        {"in a view scrolled sideways: no move", 40, 76, 50, 6, 40},
        {"wider than the view: its start", 0, 10, 30, 20, 30},
    };
    for (const Case& c : cases)
        EXPECT_EQ(columnToShow(c.first, c.width, c.column, c.length), c.expected) << c.name;
}

TEST(ShownMatches, ColumnsAsShownInEverySet)
{
    const TextStyle utf8{platform::Charset::Utf8, 0};
    const TextStyle latin1{platform::Charset::Latin1, 0};
    // The line is in the character set of its style, while the text is in CP437: \x82 is é and
    // \x8B is ï. Expected places count screen columns, not bytes.
    struct Case {
        const char* name;
        std::string line, text;
        TextStyle style;
        std::vector<ShownMatch> expected;
    };
    // Two wide characters fill columns 0 to 3 and a space column 4, so the first "end" is at 5.
    // With tab stops every 4 columns, "a\tb" shows b at column 4, and the tab's blanks match the
    // two typed spaces from column 2.
    const std::vector<Case> cases = {
        {"after wide characters",
         "\xE6\x97\xA5\xE6\x9C\xAC end end",
         "end",
         utf8,
         {{5, 3}, {9, 3}}},
        {"an accent typed as CP437", "caf\xC3\xA9 Caf\xC3\xA9", "caf\x82", utf8, {{0, 4}, {5, 4}}},
        {"an accent written as a mark", "cafe\xCC\x81!", "caf\x82", utf8, {{0, 4}}},
        {"Latin-1 bytes", "na\xEFve", "na\x8Bve", latin1, {{0, 5}}},
        {"across a tab stop", "a\tb", "  b", TextStyle{platform::Charset::Cp437, 4}, {{2, 3}}},
        {"a capital makes case matter", "End end", "End", utf8, {{0, 3}}},
        {"not there", "\xE6\x97\xA5", "x", utf8, {}},
        {"plain CP437 as before", "abcabc", "bc", TextStyle{}, {{1, 2}, {4, 2}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shownMatches(c.line, c.text, c.style), c.expected) << c.name;
}

// A text as the Find box holds it when typed: a glyph a character, Unicode where CP437 lacks it.
FindText typedText(std::u32string_view chars)
{
    FindText text;
    // A character two columns wide must be marked as wide in its glyph, since matches are measured
    // in columns.
    for (char32_t c : chars)
        text.push_back(platform::glyphOf(c, platform::charWidth(c) == 2));
    return text;
}

TEST(ShownMatches, TypedCharactersThatCp437Lacks)
{
    const TextStyle utf8{platform::Charset::Utf8, 0};
    const TextStyle latin1{platform::Charset::Latin1, 0};
    // "Café — €5, 東京 NAÏVE" in UTF-8: 東京 takes columns 11 to 14.
    const std::string line = "Caf\xC3\xA9 \xE2\x80\x94 \xE2\x82\xAC"
                             "5, \xE6\x9D\xB1\xE4\xBA\xAC NA\xC3\x8FVE";
    struct Case {
        const char* name;
        std::string line;
        std::u32string text;
        TextStyle style;
        std::vector<ShownMatch> expected;
    };
    const std::vector<Case> cases = {
        {"a dash", line, U"\u2014", utf8, {{5, 1}}},
        {"the euro sign with what follows", line, U"\u20AC5", utf8, {{7, 2}}},
        {"a wide word: two columns a character", line, U"\u6771\u4EAC", utf8, {{11, 4}}},
        {"a wide character and a narrow one after it", line, U"\u4EAC N", utf8, {{13, 4}}},
        {"a letter CP437 lacks, beside ones it has", line, U"NA\u00CFVE", utf8, {{16, 5}}},
        {"its lower case is another character", line, U"na\u00EFve", utf8, {}},
        {"an accent CP437 has, typed with a dash", line, U"\u00E9 \u2014", utf8, {{3, 3}}},
        {"the euro sign in Latin-1 (Windows-1252 0x80)",
         "Price: \x80"
         "5",
         U"\u20AC",
         latin1,
         {{7, 1}}},
        {"a CP437 line shows no such character",
         "Price: \x80"
         "5",
         U"\u20AC",
         TextStyle{},
         {}},
        {"typed CP437 characters match as before", "abcabc", U"bc", TextStyle{}, {{1, 2}, {4, 2}}},
        // U+0141 is A in its low byte, U+0161 a, U+0152 R: none of them is that letter.
        {"typed U+0141 finds itself only", "A a \xC5\x81", U"\u0141", utf8, {{4, 1}}},
        {"typed A is not U+0141", "A a \xC5\x81", U"a", utf8, {{0, 1}, {2, 1}}},
        {"typed U+0161 finds itself only", "a\x9A", U"\u0161", latin1, {{1, 1}}},
        {"typed a is not U+0161", "a\x9A", U"a", latin1, {{0, 1}}},
        {"typed r is not U+0152", "r\x8C", U"r", latin1, {{0, 1}}},
        {"typed U+0152 is not R", "R\x8C", U"\u0152", latin1, {{1, 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shownMatches(c.line, typedText(c.text), c.style), c.expected) << c.name;

    const BulletinLines lines = {"plain", line, "\xE6\x9D\xB1\xE4\xBA\xAC again"};
    EXPECT_EQ(findLine(lines, typedText(U"\u6771\u4EAC"), 0, true, utf8), (LineMatch{1, 11}));
    EXPECT_EQ(findLine(lines, typedText(U"\u6771\u4EAC"), 1, true, utf8), (LineMatch{2, 0}));
    EXPECT_EQ(findLine(lines, typedText(U"\u6771\u4EAC"), 2, false, utf8)->columns, 4);
    EXPECT_EQ(findLine(lines, typedText(U"\u2014"), 0, true, TextStyle{}), std::nullopt);
}

// What a match is, the same in every character set: matches do not overlap, and a capital
// (Z too) makes the case matter.
TEST(ShownMatches, TheSameRulesInEverySet)
{
    const TextStyle styles[] = {TextStyle{}, TextStyle{platform::Charset::Cp437, 4},
                                TextStyle{platform::Charset::Utf8, 0},
                                TextStyle{platform::Charset::Latin1, 0}};
    struct Case {
        const char* name;
        std::string line;
        std::u32string text;
        std::vector<ShownMatch> expected;
    };
    const std::vector<Case> everywhere = {
        {"aa in aaa: two cells, once", "aaa", U"aa", {{0, 2}}},
        {"aa in aaaa: twice, side by side", "aaaa", U"aa", {{0, 2}, {2, 2}}},
        {"aa in aAa: in any case, once", "aAa", U"aa", {{0, 2}}},
        {"a capital Z: exact", "zebra Zebra ZEBRA", U"Zebra", {{6, 5}}},
        {"Z alone", "z Z", U"Z", {{2, 1}}},
        {"no capital: any case", "zebra Zebra ZEBRA", U"zebra", {{0, 5}, {6, 5}, {12, 5}}},
    };
    for (const TextStyle& style : styles)
        for (const Case& c : everywhere) {
            EXPECT_EQ(shownMatches(c.line, typedText(c.text), style), c.expected)
                << c.name << " (charset " << static_cast<int>(style.charset) << ", tabs "
                << style.tabs << ")";
            std::string bytes(c.text.begin(), c.text.end());
            EXPECT_EQ(shownMatches(c.line, bytes, style), c.expected) << c.name << " as bytes";
        }
    // The search itself: from the line after the first shown, the lower-case line is passed.
    const BulletinLines lines = {"zebra", "Zebra"};
    for (const TextStyle& style : styles) {
        EXPECT_EQ(findLine(lines, typedText(U"Zebra"), 1, true, style), (LineMatch{1, 0}));
        EXPECT_EQ(findLine(lines, "Zebra", 1, true, style), (LineMatch{1, 0}));
        EXPECT_EQ(findLine(lines, "zebra", 1, true, style), (LineMatch{0, 0}));
    }
}

}  // namespace
