// The one place that reads the environment: each variable well formed, malformed or unset.
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
                                            "QUILLORY_TODAY",   "PATH",
                                            "QUILLORY_CHARSET", "QUILLORY_TABS",
                                            "ESCDELAY",         "QUILLORY_CHECK_PAINTS"};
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

// Each variable on its own: what a value gives, and the one notice a value not understood
// gives, the default then staying.
TEST(Settings, AValueNotUnderstoodIsNamedOnceAndTheDefaultStays)
{
    Environment saved;
    using platform::Charset;
    struct Case {
        const char* name;
        const char* value;
        std::string notice;  // empty: none
        std::function<bool(const platform::Settings&)> holds;
    };
    auto charset = [](Charset c) {
        return [c](const platform::Settings& s) { return s.charset == c; };
    };
    auto today = [](std::int32_t d) {
        return [d](const platform::Settings& s) { return s.today == d; };
    };
    // The setting is kept as it is either way: printing reads it and says what is wrong.
    auto printer = [](const platform::Settings& s) {
        return s.printer == std::getenv("QUILLORY_PRINTER");
    };
    const Case cases[] = {
        {"QUILLORY_CHARSET", "cp437", "", charset(Charset::Cp437)},
        {"QUILLORY_CHARSET", "CP437", "", charset(Charset::Cp437)},
        {"QUILLORY_CHARSET", "utf-8", "", charset(Charset::Utf8)},
        {"QUILLORY_CHARSET", "UTF8", "", charset(Charset::Utf8)},
        {"QUILLORY_CHARSET", "latin1", "", charset(Charset::Latin1)},
        {"QUILLORY_CHARSET", "Latin-1", "", charset(Charset::Latin1)},
        {"QUILLORY_CHARSET", "ISO-8859-1", "", charset(Charset::Latin1)},
        {"QUILLORY_CHARSET", "iso8859-1", "", charset(Charset::Latin1)},
        {"QUILLORY_CHARSET", "cp1252", "", charset(Charset::Latin1)},
        {"QUILLORY_CHARSET", "Windows-1252", "", charset(Charset::Latin1)},
        {"QUILLORY_CHARSET", "AUTO", "", charset(Charset::Auto)},
        {"QUILLORY_CHARSET", "ebcdic",
         "QUILLORY_CHARSET=ebcdic is not understood: code page 437 is used",
         charset(Charset::Cp437)},
        {"QUILLORY_CHARSET", "utf-16",
         "QUILLORY_CHARSET=utf-16 is not understood: code page 437 is used",
         charset(Charset::Cp437)},
        {"QUILLORY_CHARSET",
         "\x1b]0;x\x07"
         "caf\xc3\xa9",
         "QUILLORY_CHARSET=\\x1B]0;x\\x07caf\\xC3\\xA9 is not understood: code page 437 is used",
         charset(Charset::Cp437)},
        {"QUILLORY_CHARSET", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz",
         "QUILLORY_CHARSET=abcdefghijklmnopqrstuvwxyzabcdefghijklmn... is not understood: code "
         "page 437 is used",
         charset(Charset::Cp437)},
        {"QUILLORY_TODAY", "20000229", "", today(20000229)},
        {"QUILLORY_TODAY", "20240229", "", today(20240229)},
        {"QUILLORY_TODAY", "20271231", "", today(20271231)},
        {"QUILLORY_TODAY", "20271340",
         "QUILLORY_TODAY=20271340 is not understood: the system's date is used", today(0)},
        {"QUILLORY_TODAY", "2027-01-01",
         "QUILLORY_TODAY=2027-01-01 is not understood: the system's date is used", today(0)},
        {"QUILLORY_TODAY", "20270229",
         "QUILLORY_TODAY=20270229 is not understood: the system's date is used", today(0)},
        {"QUILLORY_TODAY", "21000229",
         "QUILLORY_TODAY=21000229 is not understood: the system's date is used", today(0)},
        {"QUILLORY_TODAY", "19000229",
         "QUILLORY_TODAY=19000229 is not understood: the system's date is used", today(0)},
        {"QUILLORY_TODAY", "20270431",
         "QUILLORY_TODAY=20270431 is not understood: the system's date is used", today(0)},
        {"QUILLORY_TODAY", "20270100",
         "QUILLORY_TODAY=20270100 is not understood: the system's date is used", today(0)},
        {"QUILLORY_TABS", "8", "", [](const platform::Settings& s) { return s.tabs == 8; }},
        {"QUILLORY_TABS", "17", "QUILLORY_TABS=17 is not understood: a tab shows as one glyph",
         [](const platform::Settings& s) { return s.tabs == 0; }},
        {"QUILLORY_TABS", "four", "QUILLORY_TABS=four is not understood: a tab shows as one glyph",
         [](const platform::Settings& s) { return s.tabs == 0; }},
        {"ESCDELAY", "100", "", [](const platform::Settings& s) { return s.escapeDelayMs == 100; }},
        {"ESCDELAY", "10001", "ESCDELAY=10001 is not understood: 25 ms is used",
         [](const platform::Settings& s) { return s.escapeDelayMs == 25; }},
        {"QUILLORY_PRINTER_TIMEOUT_MS", "0",
         "QUILLORY_PRINTER_TIMEOUT_MS=0 is not understood: 10000 ms is used",
         [](const platform::Settings& s) { return s.printerTimeoutMs == 10000; }},
        {"QUILLORY_PRINTER_TIMEOUT_MS", "3s",
         "QUILLORY_PRINTER_TIMEOUT_MS=3s is not understood: 10000 ms is used",
         [](const platform::Settings& s) { return s.printerTimeoutMs == 10000; }},
        // A printer command that cannot be read is named at start; printing says why again.
        {"QUILLORY_PRINTER", "|lp -t \"Staff notice\" 'a b' c\\ d", "", printer},
        {"QUILLORY_PRINTER", "/dev/usb/lp0", "", printer},
        {"QUILLORY_PRINTER", "|lp -t \"Staff",
         "QUILLORY_PRINTER=|lp -t \"Staff is not understood: a quote is not closed", printer},
        {"QUILLORY_PRINTER", "|lp 'it",
         "QUILLORY_PRINTER=|lp 'it is not understood: a quote is not closed", printer},
        {"QUILLORY_PRINTER", "| \t",
         "QUILLORY_PRINTER=| \\x09 is not understood: no command after |", printer},
    };
    for (const Case& c : cases) {
        for (const char* name : {"QUILLORY_CHARSET", "QUILLORY_TODAY", "QUILLORY_TABS", "ESCDELAY",
                                 "QUILLORY_PRINTER_TIMEOUT_MS", "QUILLORY_PRINTER"})
            Environment::set(name, nullptr);
        Environment::set(c.name, c.value);
        const platform::Settings s = platform::Settings::fromEnvironment();
        const std::string where = std::string(c.name) + "=" + c.value;
        EXPECT_TRUE(c.holds(s)) << where;
        const std::vector<std::string> want =
            c.notice.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.notice};
        EXPECT_EQ(s.notUnderstood, want) << where;
    }
}

TEST(Settings, EveryValueNotUnderstoodIsNamedInTurn)
{
    Environment saved;
    Environment::set("QUILLORY_CHARSET", "ebcdic");
    Environment::set("QUILLORY_TODAY", "tomorrow");
    Environment::set("QUILLORY_TABS", "");
    Environment::set("ESCDELAY", nullptr);
    Environment::set("QUILLORY_PRINTER_TIMEOUT_MS", nullptr);
    const platform::Settings s = platform::Settings::fromEnvironment();
    EXPECT_EQ(s.notUnderstood,
              (std::vector<std::string>{
                  "QUILLORY_TODAY=tomorrow is not understood: the system's date is used",
                  "QUILLORY_CHARSET=ebcdic is not understood: code page 437 is used"}))
        << "an empty value is an unset one";
}

TEST(Settings, CheckingPaintsTakesAnyValueButTheEmptyOne)
{
    Environment saved;
    const std::pair<const char*, bool> cases[] = {
        {nullptr, false}, {"", false}, {"1", true}, {"0", true}, {"no", true}};
    for (const auto& [value, want] : cases) {
        Environment::set("QUILLORY_CHECK_PAINTS", value);
        EXPECT_EQ(platform::Settings::fromEnvironment().checkPaints, want)
            << (value ? value : "(unset)");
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
