// The configuration reader (readConfig) over arbitrary configuration bytes. It either meets
// a fault of a named kind, with the status and field name the error dialog shows for it, or
// reads the whole file; either way the table holds at most 20 entries, each a NUL-terminated
// string within its slot.

#include <cstring>

#include "config/config_reader.h"
#include "fuzz_support.h"

namespace {

MemFile file;

bool terminatedWithin(const char* slot, std::size_t size)
{
    return std::memchr(slot, 0, size) != nullptr;
}

const char* fieldName(ConfigFaultKind kind)
{
    switch (kind) {
    case ConfigFaultKind::open: return "";
    case ConfigFaultKind::fileName: return "file name";
    case ConfigFaultKind::title: return "title";
    case ConfigFaultKind::code: return "code";
    case ConfigFaultKind::param1: return "param1";
    case ConfigFaultKind::param2: return "param2";
    }
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    file.set(data, size);
    // A fixed day, so that an input reads the same way on every run.
    const ConfigRead read = readConfig(file.path(), 20261222);
    if (read.fault) {
        const ConfigFault& f = *read.fault;
        // The file is there to open; every other fault names its field.
        FUZZ_CHECK(f.kind != ConfigFaultKind::open);
        const char* name = fieldName(f.kind);
        FUZZ_CHECK(name != nullptr && f.field != nullptr && std::strcmp(f.field, name) == 0);
        FUZZ_CHECK(f.status ==
                   (f.kind == ConfigFaultKind::code ? configStatusCode : configStatusRead));
    }
    const BulletinEntries& t = read.entries;
    FUZZ_CHECK(t.count >= 0 && t.count <= BulletinEntries::maxEntries);
    for (int i = 0; i < t.count; ++i) {
        // A title fits the list's draw buffer and its slot; so does a file name.
        FUZZ_CHECK(terminatedWithin(t.titles[i], sizeof t.titles[i]));
        FUZZ_CHECK(terminatedWithin(t.fileNames[i], sizeof t.fileNames[i]));
    }
    return 0;
}
