#include "platform/settings.h"

#include <cstdlib>

namespace platform {

namespace {

Settings current;

// The variable's value when it is set and not empty, else null.
const char* variable(const char* name)
{
    const char* s = std::getenv(name);
    return s && *s ? s : nullptr;
}

// A whole decimal number within [low, high], or `fallback`.
long number(const char* s, long low, long high, long fallback)
{
    if (!s)
        return fallback;
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    return *end == '\0' && v >= low && v <= high ? v : fallback;
}

}  // namespace

Settings Settings::fromEnvironment()
{
    Settings s;
    if (const char* v = variable("QUILLORY_PRINTER"))
        s.printer = v;
    s.printerTimeoutMs = static_cast<int>(
        number(variable("QUILLORY_PRINTER_TIMEOUT_MS"), 1, 24L * 3600 * 1000, s.printerTimeoutMs));
    // An unset PATH keeps the default; a set one is taken as it stands, even empty.
    if (const char* v = std::getenv("PATH"))
        s.searchPath = v;
    s.today = static_cast<std::int32_t>(number(variable("QUILLORY_TODAY"), 10000101, 99991231, 0));
    s.escapeDelayMs = static_cast<int>(number(variable("ESCDELAY"), 0, 10000, s.escapeDelayMs));
    if (const char* v = variable("QUILLORY_CHARSET"))
        s.charset = charsetFromName(v).value_or(s.charset);
    s.tabs = static_cast<int>(number(variable("QUILLORY_TABS"), 0, 16, s.tabs));
    return s;
}

const Settings& settings() { return current; }

void setSettings(const Settings& s) { current = s; }

}  // namespace platform
