// The one place that reads the environment: each variable well formed, malformed or unset.
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/clock.h"

namespace {

// The variables this test changes, as they were, put back afterwards.
class Environment {
public:
    // The values are copied into strings because a later setenv may invalidate the pointer getenv
    // returned. An entry left empty records a variable that was unset, which differs from one set
    // to an empty string.
    Environment()
    {
        for (const char* name : names)
            if (const char* v = std::getenv(name))
                saved_[index(name)] = v;
    }
    // Runs when the test's scope ends, so later tests in the same process find the variables as
    // they were, even after a failed expectation.
    ~Environment()
    {
        for (const char* name : names) {
            const auto& v = saved_[index(name)];
            if (v)
                setenv(name, v->c_str(), 1);
            else
                unsetenv(name);
        }
    }
    // nullptr unsets.
    static void set(const char* name, const char* value)
    {
        // The 1 tells setenv to overwrite; without it a row would keep the value set by the row
        // before.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

private:
    static constexpr const char* names[] = {"QUILLORY_PRINTER", "QUILLORY_PRINTER_TIMEOUT_MS",
                                            "QUILLORY_TODAY", "PATH"};
    // Compares contents, not pointers. The constructor and destructor pass names from the array
    // itself, so the search finds them before the fallback to entry 0.
    static std::size_t index(const char* name)
    {
        for (std::size_t i = 0; i < std::size(names); ++i)
            if (std::string(names[i]) == name)
                return i;
        return 0;
    }
    std::optional<std::string> saved_[std::size(names)];
};

struct EnvCase {
    // In these four inputs nullptr stands for an unset variable and "" for one set but empty. PATH
    // shows the difference: unset gives /usr/bin:/bin, empty stays empty.
    const char* printer;
    const char* timeout;
    const char* today;
    const char* path;
    std::string wantPrinter;
    int wantTimeout;
    int wantToday;
    std::string wantPath;
};

TEST(Settings, FromEnvironmentTakesWellFormedValuesAndKeepsTheDefaultsForTheRest)
{
    // Must be constructed before the loop changes anything, or it would save the test's own
    // values.
    Environment saved;
    // The rows sit on the limits: a timeout of 86400000 is taken but 86400001 falls back to 10000,
    // as do 0, -5 and 12ms. The date 99991231 is taken, while day 32, seven digits or a trailing x
    // give 0.
    const EnvCase cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "", 10000, 0, "/usr/bin:/bin"},
        {"|lp -d office", "250", "20261222", "/opt/bin", "|lp -d office", 250, 20261222,
         "/opt/bin"},
        {"", "", "", "", "", 10000, 0, ""},
        {"out.prn", "0", "2026122", nullptr, "out.prn", 10000, 0, "/usr/bin:/bin"},
        {"out.prn", "-5", "99991232", nullptr, "out.prn", 10000, 0, "/usr/bin:/bin"},
        {"out.prn", "12ms", "20261222x", nullptr, "out.prn", 10000, 0, "/usr/bin:/bin"},
        {"out.prn", "86400000", "10000101", nullptr, "out.prn", 86400000, 10000101,
         "/usr/bin:/bin"},
        {"out.prn", "86400001", "99991231", nullptr, "out.prn", 10000, 99991231, "/usr/bin:/bin"},
    };
    for (const EnvCase& c : cases) {
        Environment::set("QUILLORY_PRINTER", c.printer);
        Environment::set("QUILLORY_PRINTER_TIMEOUT_MS", c.timeout);
        Environment::set("QUILLORY_TODAY", c.today);
        Environment::set("PATH", c.path);
        const platform::Settings s = platform::Settings::fromEnvironment();
        const std::string where = std::string("printer ") + (c.printer ? c.printer : "(unset)") +
                                  ", timeout " + (c.timeout ? c.timeout : "(unset)") + ", today " +
                                  (c.today ? c.today : "(unset)");
        EXPECT_EQ(s.printer, c.wantPrinter) << where;
        EXPECT_EQ(s.printerTimeoutMs, c.wantTimeout) << where;
        EXPECT_EQ(s.today, c.wantToday) << where;
        EXPECT_EQ(s.searchPath, c.wantPath) << where;
        EXPECT_EQ(s.printerDevice, "/dev/lp0") << "the device is not a setting of the environment";
    }
}

TEST(Settings, TheClockTakesTheSettingsDate)
{
    platform::Settings s;
    // A date other than 0 is returned as it stands; 0 makes the function ask the system clock, so
    // that result can be checked just against a range.
    s.today = 19991231;
    EXPECT_EQ(platform::todayYYYYMMDD(s), 19991231);
    s.today = 0;
    const std::int32_t system = platform::todayYYYYMMDD(s);
    EXPECT_GE(system, 20240101) << "the system clock's date";
    EXPECT_LE(system, 99991231);
}

}  // namespace
