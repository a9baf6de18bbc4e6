/*
 * Computes the current date as one sortable decimal number.
 */
#include "platform/clock.h"

#include <ctime>

namespace platform {

std::int32_t todayYYYYMMDD(const Settings& s)
{
    if (s.today)
        return s.today;
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_year counts from 1900 and tm_mon from 0: 124, 2, 5 gives 20240305.
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

std::int32_t todayYYYYMMDD() { return todayYYYYMMDD(settings()); }

void setToday(std::int32_t yyyymmdd)
{
    Settings s = settings();
    s.today = yyyymmdd;
    setSettings(s);
}

}  // namespace platform
