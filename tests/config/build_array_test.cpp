// The configuration loader: which records are listed, and which faults end the program.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/bulletin_list.h"
#include "config/config_reader.h"
#include "framework/keys.h"
#include "framework/scroll_bar.h"
#include "platform/clock.h"
#include "support/headless_app.h"
#include "support/scratch_dir.h"
#include "support/screen_text.h"
#include "support/visible_bytes.h"

namespace {

// Feeds each row of a table of configuration texts to the loader by two routes: readConfig, which
// returns the table or the fault as a value, and the construction of a TBulletinList, where a
// fault shows a dialog and ends the program. prepare must come first in a row, because it writes
// the file and sets the global file name and the date that the list works from. Rows that expect a
// fault run the second route in a child process, and the dialog's text comes back through stderr.
// A separate test checks the conversion of date fields by itself.
struct Entry {
    std::string title;
    std::string fileName;
    bool operator==(const Entry&) const = default;
};

// Lets GoogleTest print entries when a comparison fails. The strings pass through visible because
// some of them hold control characters, such as the file name "\nB.TXT".
std::ostream& operator<<(std::ostream& os, const Entry& e)
{
    return os << "{\"" << visible(e.title) << "\", \"" << visible(e.fileName) << "\"}";
}

// One expected fault, used twice: compared with the value from readConfig, and turned into the
// dialog's lines by expectedLines. The exit status of the program is not in here; it is 1 for
// every fault.
struct Failure {
    // In the table, 2 goes with a failed open, 4 with the title, 6 with the code, 7 with param1
    // and 8 with param2.
    std::uint16_t kind;
    // The number the dialog shows after "Line No:". The rows expect 1 for a wrong or empty code, 2
    // when the data ends before another field begins, and the error number when the open fails,
    // such as EISDIR for a directory.
    int status;
    const char* field;  // null for kind 2
};

// What prepare puts at the configuration file's place: a file with the row's text, nothing at all,
// or a directory of that name.
enum class Source { Text, Missing, Directory };

// One row of the table. A row with neither entries nor failure expects a successful load that
// lists nothing. The rows use designated initializers, which must follow the order of declaration,
// so moving a member here breaks them.
struct LoadCase {
    const char* name;
    std::string text;
    // The date as a decimal yyyymmdd number. It need not exist in the calendar: 20000093 is used
    // to meet a field that reads as 93.
    std::int32_t today;
    std::vector<Entry> entries = {};
    std::optional<Failure> failure = std::nullopt;
    Source source = Source::Text;
};

// Has no line feed at its end, so it also tests a last line without one; rows that go on with a
// second record add "\n" themselves.
const std::string safety = "BULL01.TXT,Safety notice,R,930101,931231";

// Builds numbered records that are current throughout 1993, the first being
// "B01.TXT,T01,R,930101,931231", and puts after behind the last line feed, where it begins a new
// record.
std::string records(int count, const std::string& after = "")
{
    std::string s;
    for (int i = 1; i <= count; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "B%02d.TXT,T%02d,R,930101,931231\n", i, i);
        s += line;
    }
    return s + after;
}

// The entries that records(count) should give, with the same numbering. The two counts may differ:
// records(25) is matched with entries(20), since the list stops at 20.
std::vector<Entry> entries(int count)
{
    std::vector<Entry> v;
    for (int i = 1; i <= count; ++i) {
        char title[8], file[12];
        std::snprintf(title, sizeof title, "T%02d", i);
        std::snprintf(file, sizeof file, "B%02d.TXT", i);
        v.push_back({title, file});
    }
    return v;
}

constexpr const char* configName = "QXDATA.DAT";

// The configuration of one row in a scratch directory, named configName.
void prepare(const ScratchDir& dir, const LoadCase& c)
{
    if (c.source == Source::Text)
        dir.write(configName, c.text);
    else if (c.source == Source::Directory)
        std::filesystem::create_directory(dir.path() + "/" + configName);
    platform::setToday(c.today);
}

std::vector<Entry> tableEntries(const BulletinEntries& t)
{
    std::vector<Entry> got;
    for (int i = 0; i < t.count; ++i)
        got.push_back({t.titles[i], t.fileNames[i]});
    return got;
}

std::vector<Entry> load()
{
    auto* bar = new TScrollBar(TRect(64, 1, 65, 10));
    auto* list = new TBulletinList(TRect(1, 1, 64, 10), 1, bar, configName);
    std::vector<Entry> got = tableEntries(list->entries);
    EXPECT_EQ(list->itemCount, list->entries.count);
    EXPECT_EQ(list->range, list->entries.count);
    delete list;
    delete bar;
    return got;
}

// The error dialog's three variable lines as they stand on an 80 x 25 screen: the dialog is
// at desktop (20,6), so screen (20,7); its texts start at screen column 22.
std::string dialogLines(const platform::HeadlessDriver& d)
{
    // Reads 28 cells and cuts the trailing blanks. On a blank row find_last_not_of gives npos,
    // which plus 1 wraps to 0, so the result is an empty string.
    auto line = [&](int y) {
        std::string s = d.text(22, y, 28);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    };
    // EXPECT_EXIT accepts a match anywhere in stderr, so the closing ";" pins the end: a longer
    // last line would not match.
    return "dialog: " + line(12) + " / " + line(13) + " / " + line(15) + ";";
}

// Writes the same form as dialogLines. Failure{4, 2, "title"} gives "dialog: Line No: 2 /
// Module:BuildArray / Error on field: title;". The text serves as a regular expression, so a new
// field name must not contain special characters.
std::string expectedLines(const Failure& f)
{
    // The field is null for kind 2 and must not be joined to a string; the condition keeps it from
    // being touched.
    std::string last = f.kind == 2 ? "Error on Open" : std::string("Error on field: ") + f.field;
    return "dialog: Line No: " + std::to_string(f.status) + " / Module:BuildArray / " + last + ";";
}

TEST(BuildArrayDeathTest, ListsTheCurrentRecordsOrReportsTheFirstFault)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string title54(54, 't');
    const std::string title55(55, 't');
    const std::string name40(40, 'F');

    // clang-format off
    const LoadCase cases[] = {
        // The date window, both ends included.
        {.name = "first day of the window", .text = safety, .today = 19930101,
         .entries = {{"Safety notice", "BULL01.TXT"}}},
        {.name = "last day of the window", .text = safety, .today = 19931231,
         .entries = {{"Safety notice", "BULL01.TXT"}}},
        {.name = "day after the window", .text = safety, .today = 19940101},
        {.name = "day before the window", .text = safety, .today = 19921231},
        {.name = "param1 = param2 = today", .text = "A.TXT,One day,R,950615,950615\n",
         .today = 19950615, .entries = {{"One day", "A.TXT"}}},
        {.name = "param1 > param2 is never listed", .text = "A.TXT,Backwards,R,951231,950101\n",
         .today = 19950615},
        // The dates go through the 1993 pivot and the decimal conversion.
        {.name = "921231 is in 2092", .text = "A.TXT,Late,R,921231,921231\n", .today = 20921231,
         .entries = {{"Late", "A.TXT"}}},
        {.name = "000000 is 20000000", .text = "A.TXT,Zero,R,000000,000000\n", .today = 20000000,
         .entries = {{"Zero", "A.TXT"}}},
        {.name = "an empty param1 is 20000000, after 1999",
         .text = "A.TXT,Open,R,,991231\n", .today = 19991231},
        {.name = "non-numeric dates are 20000000", .text = "A.TXT,Words,R,soon,later\n",
         .today = 20000000, .entries = {{"Words", "A.TXT"}}},
        {.name = "93-1-1 reads as 93", .text = "A.TXT,Dashes,R,93-1-1,000101\n",
         .today = 20000093, .entries = {{"Dashes", "A.TXT"}}},
        {.name = "93-1-1 is later than 20000092", .text = "A.TXT,Dashes,R,93-1-1,000101\n",
         .today = 20000092},
        {.name = "a blank before the R", .text = "A.TXT,Signed, R,930101,931231\n",
         .today = 19930601, .failure = Failure{6, 1, "code"}},
        {.name = "leading blanks and a sign in the dates", .text = "A.TXT,Signed,R, 10101,+11231\n",
         .today = 20010601, .entries = {{"Signed", "A.TXT"}}},
        {.name = "a minus sign counts", .text = "A.TXT,Negative,R,-1,000000\n",
         .today = 20000000, .entries = {{"Negative", "A.TXT"}}},
        // The code.
        {.name = "lower-case r", .text = "A.TXT,Small,r,930101,931231\n", .today = 19930601,
         .failure = Failure{6, 1, "code"}},
        {.name = "empty code", .text = "A.TXT,None,,930101,931231\n", .today = 19930601,
         .failure = Failure{6, 1, "code"}},
        {.name = "a fault in an expired record still counts",
         .text = "A.TXT,Old,R,800101,801231\nB.TXT,Bad,X,930101,931231\n", .today = 19930601,
         .failure = Failure{6, 1, "code"}},
        // Text mode: CR dropped, Ctrl-Z ends the data, the last line needs no LF.
        {.name = "CR LF line ends",
         .text = "A.TXT,First,R,930101,931231\r\nB.TXT,Second,R,930101,931231\r\n",
         .today = 19930601, .entries = {{"First", "A.TXT"}, {"Second", "B.TXT"}}},
        {.name = "LF line ends",
         .text = "A.TXT,First,R,930101,931231\nB.TXT,Second,R,930101,931231\n",
         .today = 19930601, .entries = {{"First", "A.TXT"}, {"Second", "B.TXT"}}},
        {.name = "Ctrl-Z ends the file",
         .text = "A.TXT,First,R,930101,931231\n\x1A" "B.TXT,Second,R,930101,931231\n",
         .today = 19930601, .entries = {{"First", "A.TXT"}}},
        {.name = "Ctrl-Z inside a title",
         .text = "A.TXT,First,R,930101,931231\nB.TXT,Sec\x1A" "ond,R,930101,931231\n",
         .today = 19930601, .failure = Failure{6, 1, "code"}},
        // The end of the file inside a record.
        {.name = "end inside a file name", .text = safety + "\nB.TX", .today = 19930601,
         .entries = {{"Safety notice", "BULL01.TXT"}}},
        {.name = "end right after the file name's comma", .text = safety + "\nB.TXT,",
         .today = 19930601, .failure = Failure{4, 2, "title"}},
        {.name = "end inside the title", .text = safety + "\nB.TXT,Tit", .today = 19930601,
         .failure = Failure{6, 1, "code"}},
        {.name = "end right after the title's comma", .text = safety + "\nB.TXT,Title,",
         .today = 19930601, .failure = Failure{6, 1, "code"}},
        {.name = "end right after the code", .text = safety + "\nB.TXT,Title,R",
         .today = 19930601, .failure = Failure{7, 2, "param1"}},
        {.name = "end right after the code's comma", .text = safety + "\nB.TXT,Title,R,",
         .today = 19930601, .failure = Failure{7, 2, "param1"}},
        {.name = "end inside param1", .text = safety + "\nB.TXT,Title,R,9301", .today = 19930601,
         .failure = Failure{8, 2, "param2"}},
        {.name = "end right after param1's comma", .text = safety + "\nB.TXT,Title,R,930101,",
         .today = 19930601, .failure = Failure{8, 2, "param2"}},
        {.name = "end inside param2 completes the record",
         .text = "B.TXT,Title,R,930101,9312", .today = 19930601, .entries = {{"Title", "B.TXT"}}},
        // Budgets.
        {.name = "54-character title", .text = "A.TXT," + title54 + ",R,930101,931231\n",
         .today = 19930601, .entries = {{title54, "A.TXT"}}},
        {.name = "55-character title leaves its comma to the code",
         .text = "A.TXT," + title55 + ",R,930101,931231\n", .today = 19930601,
         .failure = Failure{6, 1, "code"}},
        {.name = "41-character file name: the title starts right after the 41st character",
         .text = name40 + "X,R,930101,931231\n", .today = 19930601, .entries = {{"", name40}}},
        {.name = "7-character param1: param2 starts right after the 7th character",
         .text = "A.TXT,Long date,R,9301011931231\n", .today = 19930601,
         .entries = {{"Long date", "A.TXT"}}},
        {.name = "blank after param2: the line feed starts the next file name",
         .text = "A.TXT,First,R,930101,931231 \nB.TXT,Second,R,930101,931231\n",
         .today = 19930601, .entries = {{"First", "A.TXT"}, {"Second", "\nB.TXT"}}},
        {.name = "blank line between records",
         .text = "A.TXT,First,R,930101,931231\n\nB.TXT,Second,R,930101,931231\n",
         .today = 19930601, .entries = {{"First", "A.TXT"}, {"Second", "\nB.TXT"}}},
        {.name = "only current records, in file order",
         .text = "A.TXT,Now,R,930101,931231\nB.TXT,Gone,R,920101,921231\nC.TXT,Also,R,930601,930601\n",
         .today = 19930601, .entries = {{"Now", "A.TXT"}, {"Also", "C.TXT"}}},
        {.name = "25 current records and a damaged 26th: the first 20",
         .text = records(25, "X.TXT,Bad,r,930101,931231\n"), .today = 19930601,
         .entries = entries(20)},
        {.name = "a damaged 21st after 20 current records is not read",
         .text = records(20, "X.TXT,"), .today = 19930601, .entries = entries(20)},
        {.name = "19 current records and a damaged 20th",
         .text = records(19, "X.TXT,"), .today = 19930601, .failure = Failure{4, 2, "title"}},
        // The file itself.
        {.name = "empty file", .text = "", .today = 19930601},
        {.name = "missing file", .text = "", .today = 19930601, .failure = Failure{2, 2, nullptr},
         .source = Source::Missing},
        {.name = "a directory", .text = "", .today = 19930601,
         .failure = Failure{2, EISDIR, nullptr}, .source = Source::Directory},
    };
    // clang-format on

    for (const LoadCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.name << ": \"" << visible(c.text) << "\" on " << c.today);
        ScratchDir dir;
        prepare(dir, c);
        // The reader alone: the same entries, or the fault as a value with the same numbers.
        const ConfigRead read = readConfig(configName, c.today);
        ASSERT_EQ(read.fault.has_value(), c.failure.has_value());
        if (c.failure) {
            EXPECT_EQ(static_cast<std::uint16_t>(read.fault->kind), c.failure->kind);
            EXPECT_EQ(read.fault->status, c.failure->status);
            EXPECT_STREQ(read.fault->field, c.failure->field ? c.failure->field : "");
        } else {
            EXPECT_EQ(tableEntries(read.entries), c.entries);
        }

        HeadlessApp h;
        if (c.failure) {
            const std::string expected = expectedLines(*c.failure);
            EXPECT_EXIT(
                {
                    h.driver()
                        .check([](const platform::HeadlessDriver& d) {
                            std::fprintf(stderr, "%s\n", dialogLines(d).c_str());
                        })
                        .key(kbEnter);
                    load();
                    std::exit(0);
                },
                testing::ExitedWithCode(1), expected);
        } else {
            // Should the loader fail after all, the dialog's lines are reported before the
            // program ends with status 1.
            h.driver().check([](const platform::HeadlessDriver& d) {
                ADD_FAILURE() << "unexpected error dialog: " << dialogLines(d);
            });
            EXPECT_EQ(load(), c.entries);
        }
    }
    platform::setToday(0);
}

// The field is read as a decimal number: leading white space is skipped, one sign is accepted, and
// reading stops at the first character that is not a digit, with 0 when there are none. Numbers
// above 930000 then get 19000000 added, the others 20000000.
TEST(WidenDate, ConvertsLikeTheRuntimeAndPivotsAt93)
{
    struct Case {
        const char* field;
        std::int32_t date;
    };
    // The pivot lies between 930000, which gives 20930000, and 930001, which gives 19930001. "-1"
    // gives 20000000 - 1 = 19999999, "93-01-01" stops at 93, and seven digits are not cut here:
    // 9312310 + 19000000 = 28312310.
    const Case cases[] = {
        {"930101", 19930101},  {"991231", 19991231},   {"921231", 20921231},
        {"000101", 20000101},  {"000000", 20000000},   {"930000", 20930000},
        {"930001", 19930001},  {"93-01-01", 20000093}, {"", 20000000},
        {"abc", 20000000},     {"  930101", 19930101}, {"\t\n930101", 19930101},
        {"+930101", 19930101}, {"-1", 19999999},       {"- 1", 20000000},
        {"+-1", 20000000},     {"12 34", 20000012},    {"9312310", 28312310},
    };
    for (const Case& c : cases)
        EXPECT_EQ(widenDate(c.field), c.date) << "field \"" << visible(c.field) << "\"";
}

}  // namespace
