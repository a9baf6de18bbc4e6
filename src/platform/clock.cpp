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

bool isRealDate(std::int32_t yyyymmdd)
{
    const int y = yyyymmdd / 10000, m = yyyymmdd / 100 % 100, d = yyyymmdd % 100;
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1)
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap);
}

std::int32_t todayYYYYMMDD() { return todayYYYYMMDD(settings()); }

void setToday(std::int32_t yyyymmdd)
{
    Settings s = settings();
    s.today = yyyymmdd;
    setSettings(s);
}

}  // namespace platform
