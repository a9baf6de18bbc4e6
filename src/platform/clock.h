#pragma once
#include <cstdint>

namespace platform {

// Today's local date as year * 10000 + month * 100 + day. Tests fix it with setToday; the
// environment variable QUILLORY_TODAY (YYYYMMDD) fixes it for a whole run of the binary,
// which is how the terminal tests try given dates without touching the machine's clock.
std::int32_t todayYYYYMMDD();
void setToday(std::int32_t yyyymmdd);  // 0 goes back to the system clock

}  // namespace platform
