#include "platform/clock.h"

#include <cstdlib>
#include <ctime>

namespace platform {

namespace {
std::int32_t fixedToday = 0;

std::int32_t fromEnvironment()
{
    const char* s = std::getenv("QUILLORY_TODAY");
    if (!s || !*s)
        return 0;
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (*end != '\0' || v < 10000101 || v > 99991231)
        return 0;
    return static_cast<std::int32_t>(v);
}
}  // namespace

std::int32_t todayYYYYMMDD()
{
    if (fixedToday)
        return fixedToday;
    if (std::int32_t env = fromEnvironment())
        return env;
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

void setToday(std::int32_t yyyymmdd) { fixedToday = yyyymmdd; }

}  // namespace platform
