#include "config/config_reader.h"

#include <cstring>

#include "platform/dos_text_file.h"

namespace {

// One field of a record: at most budget characters, the delimiter included. The buffer keeps
// what fits in it (an over-long file name, code or date loses its last character); the reading
// position does not depend on the buffer, so the next field starts right after the budget.
template <std::size_t N>
bool readField(platform::DosTextFile& file, char (&buffer)[N], int budget, char delimiter)
{
    return file.readLine(buffer, N, budget + 1, delimiter).ok;
}

bool isBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

ConfigFault readFault(ConfigFaultKind kind, const char* field) { return {kind, configStatusRead, field}; }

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

ConfigRead readConfig(const char* fileName, std::int32_t today)
{
    ConfigRead read;
    BulletinTable& t = read.table;
    platform::DosTextFile file;
    if (int err = file.open(fileName); err != 0) {
        read.fault = ConfigFault{ConfigFaultKind::open, static_cast<std::int16_t>(err), ""};
        return read;
    }
    for (;;) {
        bool ok = readField(file, t.recFileName, 41, ',');
        // The end of the file inside a file name, or before one, is the normal end: a last
        // record cut off there is ignored.
        if (file.atEnd())
            break;
        if (!ok) {
            read.fault = readFault(ConfigFaultKind::fileName, "file name");
            break;
        }
        if (!readField(file, t.recTitle, 55, ',')) {
            read.fault = readFault(ConfigFaultKind::title, "title");
            break;
        }
        if (!readField(file, t.recCode, 2, ',') || t.recCode[0] != 'R') {
            read.fault = ConfigFault{ConfigFaultKind::code, configStatusCode, "code"};
            break;
        }
        if (!readField(file, t.recParam1, 7, ',')) {
            read.fault = readFault(ConfigFaultKind::param1, "param1");
            break;
        }
        const std::int32_t first = widenDate(t.recParam1);
        if (!readField(file, t.recParam2, 7, '\n')) {
            read.fault = readFault(ConfigFaultKind::param2, "param2");
            break;
        }
        const std::int32_t last = widenDate(t.recParam2);

        if (first > today || last < today)
            continue;
        static_assert(sizeof t.recTitle == sizeof t.titles[0] && sizeof t.recFileName == sizeof t.fileNames[0]);
        std::memcpy(t.titles[t.entryCount], t.recTitle, sizeof t.recTitle);
        std::memcpy(t.fileNames[t.entryCount], t.recFileName, sizeof t.recFileName);
        if (++t.entryCount == BulletinTable::maxEntries)
            break;
    }
    return read;
}
