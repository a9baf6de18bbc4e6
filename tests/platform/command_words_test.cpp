#include "platform/command_words.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// Each line is split as `sh -c 'printf "[%s]" LINE'` would show its words.
TEST(CommandWords, AreSplitAndQuotedAsAShellReadsThemWithoutExpanding)
{
    struct Case {
        const char* line;
        Words words;
    } cases[] = {
        {"lp", {"lp"}},
        {"  lp \t -d  office ", {"lp", "-d", "office"}},
        {"lp -t \"Staff notice\"", {"lp", "-t", "Staff notice"}},
        {"sh -c \"cat > copy.txt\"", {"sh", "-c", "cat > copy.txt"}},
        {"lp -t 'Staff notice'", {"lp", "-t", "Staff notice"}},
        {"a'b c'd", {"ab cd"}},
        {"x\"\"y ''", {"xy", ""}},
        {"\"\"", {""}},
        {"Staff\\ notice", {"Staff notice"}},
        {"\\'x \\\"y \\\\z", {"'x", "\"y", "\\z"}},
        {"'a\\b' 'it\"s'", {"a\\b", "it\"s"}},
        {"\"a\\b \\$x \\` \\\" \\\\\"", {"a\\b $x ` \" \\"}},
        {"\"it's\"", {"it's"}},
        {"one\\\ntwo \"three\\\nfour\"", {"onetwo", "threefour"}},
        {"a\nb", {"a", "b"}},
        {"trailing\\", {"trailing\\"}},
        {"$HOME ~ * `id` $(id) > | ;", {"$HOME", "~", "*", "`id`", "$(id)", ">", "|", ";"}},
        {"", {}},
        {" \t ", {}},
    };
    for (const Case& c : cases) {
        const std::optional<Words> words = platform::commandWords(c.line);
        ASSERT_TRUE(words) << c.line;
        EXPECT_EQ(*words, c.words) << c.line;
    }
}

TEST(CommandWords, AnOpenQuoteIsRefused)
{
    for (const char* line : {"lp -t \"Staff", "lp -t 'Staff", "\"a\\\"", "'", "a \"b'c"})
        EXPECT_FALSE(platform::commandWords(line)) << line;
}

}  // namespace
