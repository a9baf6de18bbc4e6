#include "config/config_reader.h"

#include <cstring>
#include <utility>

#include "platform/dos_text_file.h"

namespace {

bool isBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

ConfigFault readFault(ConfigFaultKind kind, const char* field)
{
    return {kind, configStatusRead, field};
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

ConfigRead readConfig(const char* fileName, std::int32_t today, const ConfigRecordSink& sink)
{
    ConfigRead read;
    BulletinTable& t = read.table;
    platform::DosTextFile file;
    if (int err = file.open(fileName); err != 0) {
        read.fault = ConfigFault{ConfigFaultKind::open, static_cast<std::int16_t>(err), ""};
        return read;
    }
    int lineFeeds = 0;  // taken so far: the next record starts on the line after them
    // Once the table is full the list reads no further; a sink is still told the rest.
    bool full = false;
    for (;;) {
        ConfigRecord rec;
        rec.fields = &t;
        rec.afterFullTable = full;
        auto field = [&](int index, char* buffer, std::size_t capacity, int budget,
                         char delimiter) {
            const platform::DosTextFile::LineRead r =
                file.readLine(buffer, capacity, budget + 1, delimiter);
            lineFeeds += r.lineFeeds;
            rec.filled[index] = !r.delimited && r.taken == budget;
            if (r.ok)
                rec.fieldsRead = index + 1;
            return r.ok;
        };
        auto tell = [&](ConfigRecord::State state) {
            rec.state = state;
            if (sink)
                sink(rec);
        };
        auto fail = [&](ConfigFault f) {
            rec.fault = f;
            tell(ConfigRecord::State::fault);
            if (!full)
                read.fault = f;
        };

        const int before = lineFeeds;
        bool ok = field(0, t.recFileName, sizeof t.recFileName, 41, ',');
        rec.leadingLineFeeds = static_cast<int>(std::strspn(t.recFileName, "\n"));
        rec.line = before + 1 + rec.leadingLineFeeds;
        // The end of the file inside a file name, or before one, is the normal end: a last
        // record cut off there is ignored.
        if (file.atEnd()) {
            if (t.recFileName[0] != '\0')
                tell(ConfigRecord::State::ignoredAtEnd);
            break;
        }
        if (!ok) {
            fail(readFault(ConfigFaultKind::fileName, "file name"));
            break;
        }
        if (!field(1, t.recTitle, sizeof t.recTitle, 55, ',')) {
            fail(readFault(ConfigFaultKind::title, "title"));
            break;
        }
        if (!field(2, t.recCode, sizeof t.recCode, 2, ',') || t.recCode[0] != 'R') {
            fail(ConfigFault{ConfigFaultKind::code, configStatusCode, "code"});
            break;
        }
        if (!field(3, t.recParam1, sizeof t.recParam1, 7, ',')) {
            fail(readFault(ConfigFaultKind::param1, "param1"));
            break;
        }
        rec.first = widenDate(t.recParam1);
        if (!field(4, t.recParam2, sizeof t.recParam2, 7, '\n')) {
            fail(readFault(ConfigFaultKind::param2, "param2"));
            break;
        }
        rec.last = widenDate(t.recParam2);

        if (full) {
            tell(ConfigRecord::State::tableFull);
            continue;
        }
        if (rec.first > today) {
            tell(ConfigRecord::State::notYetCurrent);
            continue;
        }
        if (rec.last < today) {
            tell(ConfigRecord::State::expired);
            continue;
        }
        static_assert(sizeof t.recTitle == sizeof t.titles[0] &&
                      sizeof t.recFileName == sizeof t.fileNames[0]);
        std::memcpy(t.titles[t.entryCount], t.recTitle, sizeof t.recTitle);
        std::memcpy(t.fileNames[t.entryCount], t.recFileName, sizeof t.recFileName);
        tell(ConfigRecord::State::listed);
        if (++t.entryCount == BulletinTable::maxEntries) {
            full = true;
            if (!sink)
                break;
        }
    }
    return read;
}
