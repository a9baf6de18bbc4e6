// QUILLORY_CHARSET and QUILLORY_TABS as the settings read them: a value that is not well
// formed leaves the default.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "support/scoped_variable.h"

namespace {

using platform::Charset;

TEST(TextSettings, CharsetAndTabsFromTheEnvironment)
{
    const ScopedVariable charset{"QUILLORY_CHARSET"};
    const std::vector<std::pair<const char*, Charset>> charsets = {
        {nullptr, Charset::Cp437}, {"", Charset::Cp437},       {"cp437", Charset::Cp437},
        {"utf-8", Charset::Utf8},  {"UTF8", Charset::Utf8},    {"latin1", Charset::Latin1},
        {"auto", Charset::Auto},   {"ebcdic", Charset::Cp437},
    };
    for (const auto& [value, expected] : charsets) {
        charset.set(value);
        EXPECT_EQ(platform::Settings::fromEnvironment().charset, expected)
            << (value ? value : "unset");
    }
    const ScopedVariable tabs{"QUILLORY_TABS"};
    const std::vector<std::pair<const char*, int>> stops = {
        {nullptr, 0}, {"0", 0},  {"1", 1},  {"8", 8}, {"16", 16},
        {"17", 0},    {"-4", 0}, {"8x", 0}, {"", 0},
    };
    for (const auto& [value, expected] : stops) {
        tabs.set(value);
        EXPECT_EQ(platform::Settings::fromEnvironment().tabs, expected)
            << (value ? value : "unset");
    }
}

}  // namespace
