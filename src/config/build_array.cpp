#include <cstdint>
#include <cstring>

#include "config/bulletin_list.h"
#include "config/config_file_name.h"
#include "platform/clock.h"
#include "platform/dos_text_file.h"
#include "platform/process_exit.h"

namespace {

// Error kinds of the configuration error dialog.
constexpr std::uint16_t kindOpen = 2, kindFileName = 3, kindTitle = 4, kindCode = 6,
    kindParam1 = 7, kindParam2 = 8;
// A failed read is reported with status 2, a bad code with 1.
constexpr std::int16_t statusRead = 2, statusCode = 1;

// One field of a record: at most budget characters, the delimiter included. The buffer keeps
// what fits in it (an over-long file name, code or date loses its last character); the reading
// position does not depend on the buffer, so the next field starts right after the budget.
template <std::size_t N>
bool readField(platform::DosTextFile& file, char (&buffer)[N], int budget, char delimiter)
{
    return file.readLine(buffer, N, budget + 1, delimiter).ok;
}

bool isBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Every fault is fatal: the dialog first, then the end of the program.
[[noreturn]] void fail(TBulletinList& list, std::int16_t status, std::uint16_t kind, const char* field)
{
    list.showConfigError(status, kind, field);
    platform::exitProgram(1);
}

}  // namespace

std::int32_t widenDate(const char* field)
{
    // The runtime's decimal conversion: leading white space, one sign, then digits. It does
    // not check for overflow; unsigned arithmetic gives the same wrap-around without undefined
    // behaviour (a field holds at most six characters, so it never comes to that here).
    const auto* p = reinterpret_cast<const unsigned char*>(field);
    while (isBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    std::uint32_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        v = v * 10u + static_cast<std::uint32_t>(*p - '0');
    if (negative)
        v = 0u - v;
    // 930000 and below are years of the 2000s: 000101 is 1 January 2000.
    std::uint32_t widened = static_cast<std::int32_t>(v) <= 930000 ? v + 20000000u : v + 19000000u;
    return static_cast<std::int32_t>(widened);
}

void TBulletinList::BuildArray()
{
    platform::DosTextFile file;
    if (int err = file.open(configFileName); err != 0)
        fail(*this, static_cast<std::int16_t>(err), kindOpen, "");
    const std::int32_t today = platform::todayYYYYMMDD();

    for (;;) {
        bool ok = readField(file, recFileName, 41, ',');
        // The end of the file inside a file name, or before one, is the normal end: a last
        // record cut off there is ignored.
        if (file.atEnd())
            break;
        if (!ok)
            fail(*this, statusRead, kindFileName, "file name");
        if (!readField(file, recTitle, 55, ','))
            fail(*this, statusRead, kindTitle, "title");
        if (!readField(file, recCode, 2, ',') || recCode[0] != 'R')
            fail(*this, statusCode, kindCode, "code");
        if (!readField(file, recParam1, 7, ','))
            fail(*this, statusRead, kindParam1, "param1");
        const std::int32_t first = widenDate(recParam1);
        if (!readField(file, recParam2, 7, '\n'))
            fail(*this, statusRead, kindParam2, "param2");
        const std::int32_t last = widenDate(recParam2);

        if (first > today || last < today)
            continue;
        static_assert(sizeof recTitle == titleSize && sizeof recFileName == fileNameSize);
        std::memcpy(titles[entryCount], recTitle, sizeof recTitle);
        std::memcpy(fileNames[entryCount], recFileName, sizeof recFileName);
        if (++entryCount == maxEntries)
            break;
    }
}
