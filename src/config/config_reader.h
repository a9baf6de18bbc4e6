#pragma once
// The configuration file read into the bulletin list's entries, apart from any screen: a fault
// comes back as a value, and the caller decides how to report it.

#include <cstdint>
#include <functional>
#include <optional>

// What can be wrong with the configuration file, numbered as the error dialog's kinds.
enum class ConfigFaultKind : std::uint16_t {
    open = 2,  // the file cannot be opened
    fileName = 3,
    title = 4,
    code = 6,  // the code cannot be read, or it is not "R"
    param1 = 7,
    param2 = 8,
};

// The status shown beside a field fault: a read that failed, or a code that is not "R".
constexpr std::int16_t configStatusRead = 2;
constexpr std::int16_t configStatusCode = 1;

struct ConfigFault {
    ConfigFaultKind kind;
    std::int16_t
        status;         // the failed open's error number, else configStatusRead or configStatusCode
    const char* field;  // the field's name as the dialog shows it; "" for kind open
};

// The fields of a record, in the order they are read. Each read takes at most `budget`
// characters, its delimiter counting among them: a field of budget n ends properly only when
// its text has at most n - 1 characters, and a longer one leaves the rest to the next field.
struct ConfigField {
    const char* name;       // as the error box names it ("Error on field: ...")
    const char* described;  // as quillory --check names it
    int budget;
    char delimiter;
    ConfigFaultKind fault;  // when the field cannot be read
};
enum ConfigFieldIndex { fileNameField, titleField, codeField, param1Field, param2Field };
inline constexpr ConfigField configFields[] = {
    {"file name", "the file name", 41, ',', ConfigFaultKind::fileName},
    {"title", "the title", 55, ',', ConfigFaultKind::title},
    {"code", "the code", 2, ',', ConfigFaultKind::code},
    {"param1", "param1 (first day)", 7, ',', ConfigFaultKind::param1},
    {"param2", "param2 (last day)", 7, '\n', ConfigFaultKind::param2},
};
constexpr int configFieldCount = sizeof configFields / sizeof configFields[0];

// The bulletins the list shows: their titles and file names, in file order.
struct BulletinEntries {
    static constexpr int maxEntries = 20;
    static constexpr int titleSize = 56;     // 55 characters and the NUL
    static constexpr int fileNameSize = 41;  // 40 characters and the NUL

    char titles[maxEntries][titleSize];
    char fileNames[maxEntries][fileNameSize];
    std::int16_t count = 0;
};

// The loader's working buffers: the fields of the record being read, each cut to its buffer.
struct ConfigFields {
    char fileName[BulletinEntries::fileNameSize];
    char title[BulletinEntries::titleSize];
    char code[2];
    char param1[7];
    char param2[7];
};

struct ConfigRead {
    BulletinEntries entries{};  // the records listed before a fault, too
    std::optional<ConfigFault> fault;
};

// One record as the reader took it, for a report on the file (quillory --check).
struct ConfigRecord {
    enum class State {
        listed,
        expired,
        notYetCurrent,
        tableFull,  // read only for the report: the list stops after maxEntries
        fault,
        ignoredAtEnd,  // the file ended inside its file name: not a record
    };
    const ConfigFields* fields = nullptr;  // as read
    State state = State::listed;
    int line = 0;              // the file's line on which its file name's text begins
    int leadingLineFeeds = 0;  // line feeds at the front of its file name: blank lines before it
    int fieldsRead = 0;        // fields read, in the order of configFields
    // Each field that took its whole budget without meeting its delimiter, which is left for
    // the next field to read.
    bool filled[configFieldCount] = {};
    std::int32_t first = 0, last = 0;  // the widened dates, once read
    bool afterFullTable = false;       // the list would not have read it
    std::optional<ConfigFault> fault;
};
using ConfigRecordSink = std::function<void(const ConfigRecord&)>;

// Reads the configuration file: every record whose date window holds today (YYYYMMDD), in
// file order, up to maxEntries; or the first fault met. A sink is told every record; with one
// the reading goes on after a full table (to the end or a fault, neither of which the list
// would meet), and the result is the same as without.
[[nodiscard]] ConfigRead readConfig(const char* fileName, std::int32_t today,
                                    const ConfigRecordSink& sink = {});

// A YYMMDD field as the loader reads it: the decimal conversion of a 32-bit integer (leading
// white space, one sign, digits; 0 without digits), widened to YYYYMMDD with 93 as the first
// year of the 1900s.
[[nodiscard]] std::int32_t widenDate(const char* field);
