#pragma once
#include <cstdint>

#include "platform/settings.h"

namespace platform {

// Today's local date as year * 10000 + month * 100 + day: the settings' fixed date when they
// have one (QUILLORY_TODAY, which is how the terminal tests try given dates without touching
// the machine's clock), else the system clock's.
[[nodiscard]] std::int32_t todayYYYYMMDD(const Settings& s);
// The same with the settings of this run.
[[nodiscard]] std::int32_t todayYYYYMMDD();
// Whether year * 10000 + month * 100 + day names a day of the Gregorian calendar.
[[nodiscard]] bool isRealDate(std::int32_t yyyymmdd);
// Fixes the date of this run's settings; 0 goes back to the system clock.
void setToday(std::int32_t yyyymmdd);

}  // namespace platform
