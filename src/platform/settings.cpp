#include "platform/settings.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/command_words.h"

namespace platform {

namespace {

Settings current;

// The variable's value when it is set and not empty, else null.
const char* variable(const char* name)
{
    const char* s = std::getenv(name);
    return s && *s ? s : nullptr;
}

// A whole decimal number within [low, high], or none.
std::optional<long> number(const char* s, long low, long high)
{
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (*end == '\0' && v >= low && v <= high)
        return v;
    return std::nullopt;
}

// The variable as it was set, for a notice: bytes other than printable ASCII spelled out,
// and a long value cut.
std::string shown(const char* name, const char* value)
{
    constexpr std::size_t longest = 40;
    std::string s = std::string(name) + "=";
    std::size_t i = 0;
    for (; value[i] && i < longest; ++i) {
        const auto b = static_cast<unsigned char>(value[i]);
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            s += static_cast<char>(b);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            s += hex;
        }
    }
    return value[i] ? s + "..." : s;
}

void tellNotUnderstood(Settings& s, const char* name, const char* value, const char* instead)
{
    s.notUnderstood.push_back(shown(name, value) + " is not understood: " + instead);
}

// Sets `field` from the variable when it is set and `parse` takes it; a value it does not
// take is told, with what is used instead.
template <class T, class Parse>
void take(Settings& s, const char* name, T& field, Parse parse, const char* instead)
{
    const char* v = variable(name);
    if (!v)
        return;
    if (std::optional<T> value = parse(v))
        field = *value;
    else
        tellNotUnderstood(s, name, v, instead);
}

template <class T>
auto inRange(long low, long high)
{
    return [low, high](const char* v) -> std::optional<T> {
        if (std::optional<long> n = number(v, low, high))
            return static_cast<T>(*n);
        return std::nullopt;
    };
}

}  // namespace

Settings Settings::fromEnvironment()
{
    Settings s;
    if (const char* v = variable("QUILLORY_PRINTER")) {
        s.printer = v;
        // A command that cannot be read is told now, not first at F3. It is kept all the
        // same: printing then says why again and prints nothing, rather than sending the
        // bulletin to another printer than the one meant.
        if (v[0] == '|') {
            const std::optional<std::vector<std::string>> words = commandWords(v + 1);
            const char* why = !words           ? "a quote is not closed"
                              : words->empty() ? "no command after |"
                                               : nullptr;
            if (why)
                tellNotUnderstood(s, "QUILLORY_PRINTER", v, why);
        }
    }
    take(s, "QUILLORY_PRINTER_TIMEOUT_MS", s.printerTimeoutMs, inRange<int>(1, 24L * 3600 * 1000),
         "10000 ms is used");
    // An unset PATH keeps the default; a set one is taken as it stands, even empty.
    if (const char* v = std::getenv("PATH"))
        s.searchPath = v;
    take(
        s, "QUILLORY_TODAY", s.today,
        [](const char* v) -> std::optional<std::int32_t> {
            std::optional<long> n = number(v, 10000101, 99991231);
            if (n && isRealDate(static_cast<std::int32_t>(*n)))
                return static_cast<std::int32_t>(*n);
            return std::nullopt;
        },
        "the system's date is used");
    take(s, "ESCDELAY", s.escapeDelayMs, inRange<int>(0, 10000), "25 ms is used");
    take(s, "QUILLORY_CHARSET", s.charset, charsetFromName, "code page 437 is used");
    take(s, "QUILLORY_TABS", s.tabs, inRange<int>(0, 16), "a tab shows as one glyph");
    take(
        s, "QUILLORY_IDLE_MINUTES", s.idleMs,
        [](const char* v) -> std::optional<std::int64_t> {
            if (std::optional<long> n = number(v, 0, 7L * 24 * 60))
                return std::int64_t{*n} * 60 * 1000;
            return std::nullopt;
        },
        "the program does not end by itself");
    take(
        s, "QUILLORY_CURSOR", s.cursorOnFocus,
        [](const char* v) -> std::optional<bool> {
            if (std::string_view(v) == "focus")
                return true;
            return std::nullopt;
        },
        "the cursor shows only in input fields");
    take(s, "QUILLORY_IDLE_MS", s.idleMs, inRange<std::int64_t>(0, 7L * 24 * 3600 * 1000),
         "QUILLORY_IDLE_MINUTES is used");
    s.checkPaints = variable("QUILLORY_CHECK_PAINTS") != nullptr;
    return s;
}

const Settings& settings() { return current; }

void setSettings(const Settings& s) { current = s; }

}  // namespace platform
