#include "config/config_reader.h"

#include <cstring>
#include <utility>

#include "platform/dos_text_file.h"

namespace {

bool isBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A field that cannot be read.
ConfigFault readFault(ConfigFieldIndex i)
{
    return {configFields[i].fault, configStatusRead, configFields[i].name};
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
    BulletinEntries& entries = read.entries;
    ConfigFields t{};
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
        auto field = [&](ConfigFieldIndex index, char* buffer, std::size_t capacity) {
            const ConfigField& f = configFields[index];
            const platform::DosTextFile::LineRead r =
                file.readLine(buffer, capacity, f.budget + 1, f.delimiter);
            lineFeeds += r.lineFeeds;
            rec.filled[index] = !r.delimited && r.taken == f.budget;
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
        bool ok = field(fileNameField, t.fileName, sizeof t.fileName);
        rec.leadingLineFeeds = static_cast<int>(std::strspn(t.fileName, "\n"));
        rec.line = before + 1 + rec.leadingLineFeeds;
        // The end of the file inside a file name, or before one, is the normal end: a last
        // record cut off there is ignored.
        if (file.atEnd()) {
            if (t.fileName[0] != '\0')
                tell(ConfigRecord::State::ignoredAtEnd);
            break;
        }
        if (!ok) {
            fail(readFault(fileNameField));
            break;
        }
        if (!field(titleField, t.title, sizeof t.title)) {
            fail(readFault(titleField));
            break;
        }
        // A code that cannot be read is told as one that is not R.
        if (!field(codeField, t.code, sizeof t.code) || t.code[0] != 'R') {
            fail(ConfigFault{configFields[codeField].fault, configStatusCode,
                             configFields[codeField].name});
            break;
        }
        if (!field(param1Field, t.param1, sizeof t.param1)) {
            fail(readFault(param1Field));
            break;
        }
        rec.first = widenDate(t.param1);
        if (!field(param2Field, t.param2, sizeof t.param2)) {
            fail(readFault(param2Field));
            break;
        }
        rec.last = widenDate(t.param2);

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
        static_assert(sizeof t.title == sizeof entries.titles[0] &&
                      sizeof t.fileName == sizeof entries.fileNames[0]);
        std::memcpy(entries.titles[entries.count], t.title, sizeof t.title);
        std::memcpy(entries.fileNames[entries.count], t.fileName, sizeof t.fileName);
        tell(ConfigRecord::State::listed);
        if (++entries.count == BulletinEntries::maxEntries) {
            full = true;
            if (!sink)
                break;
        }
    }
    return read;
}
