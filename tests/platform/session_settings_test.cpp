// The settings of a session served over a network: QUILLORY_IDLE_MINUTES and the
// milliseconds that tests give in its place, and QUILLORY_CURSOR. A value that is not well formed leaves the
// default, which is never.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "platform/settings.h"
#include "support/scoped_variable.h"

namespace {

TEST(SessionSettings, IdleLimitFromTheEnvironment)
{
    const ScopedVariable minutes{"QUILLORY_IDLE_MINUTES"};
    const ScopedVariable ms{"QUILLORY_IDLE_MS"};
    const std::vector<std::tuple<const char*, const char*, std::int64_t>> cases = {
        {nullptr, nullptr, 0},    {"", nullptr, 0},
        {"0", nullptr, 0},        {"1", nullptr, 60000},
        {"30", nullptr, 1800000}, {"10080", nullptr, 604800000},  // a week, the longest
        {"10081", nullptr, 0},    {"-1", nullptr, 0},
        {"30m", nullptr, 0},      {"1.5", nullptr, 0},
        {nullptr, "250", 250},    {"30", "250", 250},  // the tests' milliseconds win
        {"30", "x", 1800000},     {"30", "0", 0},
    };
    for (const auto& [m, milli, expected] : cases) {
        minutes.set(m);
        ms.set(milli);
        EXPECT_EQ(platform::Settings::fromEnvironment().idleMs, expected)
            << (m ? m : "unset") << ", " << (milli ? milli : "unset");
    }
}

TEST(SessionSettings, CursorOnTheFocusOnlyForFocus)
{
    const ScopedVariable cursor{"QUILLORY_CURSOR"};
    const std::vector<std::tuple<const char*, bool, bool>> cases = {
        // value, cursor on the focus, told as not understood
        {nullptr, false, false}, {"", false, false},     {"focus", true, false},
        {"on", false, true},     {"Focus", false, true}, {"focus ", false, true},
    };
    for (const auto& [value, onFocus, told] : cases) {
        cursor.set(value);
        const platform::Settings s = platform::Settings::fromEnvironment();
        EXPECT_EQ(s.cursorOnFocus, onFocus) << (value ? value : "unset");
        EXPECT_EQ(!s.notUnderstood.empty(), told) << (value ? value : "unset");
    }
}

}  // namespace
