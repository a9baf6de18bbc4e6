// The report of --check: configurations with the report and exit status each must give.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/config_check.h"
#include "support/scratch_dir.h"

namespace {

// Written as year, month, day in one number. It is passed to the check as an argument, so no clock
// needs setting; changing it alters the summary lines and may alter which records count as
// current.
constexpr std::int32_t today = 20261222;

// The cases are filled in by position, so a new field belongs at the end with a default, as
// charset has, or every entry must change.
struct Case {
    const char* name;
    // Raw bytes as they go into the file, including carriage returns, control bytes and text that
    // is not valid UTF-8.
    std::string config;
    // A name left out here is how a case gets its "cannot be opened" warning, once its record is
    // listed.
    std::vector<std::string> bulletins;  // files that exist beside it
    // Compared as a whole, so the order of lines, the plurals and the final line feed count too.
    std::string report;
    // In these cases 1 goes with an error the list would meet or a listed bulletin that cannot be
    // opened. Other warnings leave it at 0, such as a cut title or a leftover last line.
    int status;
    // Affects how bytes above 127 are shown: \x82 is an e with an acute accent in CP437, and \xE9
    // is the same letter in Latin-1.
    platform::Charset charset = platform::Charset::Cp437;
};

std::string run(const char* path, platform::Charset charset, int& status,
                const std::vector<std::string>& notices = {})
{
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    status = checkConfiguration(path, today, charset, out, notices);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// Records B1.TXT "Bulletin 1" to Bn.TXT "Bulletin n", each current from 2000 to 2092.
std::string records(int n)
{
    std::string s;
    // Counting from 1 puts record i on line i of the file, so the expected reports can use one
    // number for the line, the file name and the title.
    for (int i = 1; i <= n; ++i)
        s += "B" + std::to_string(i) + ".TXT,Bulletin " + std::to_string(i) + ",R,000101,921231\n";
    return s;
}

TEST(ConfigCheck, ReportsEachRecordAsTheListReadsIt)
{
    std::vector<std::string> twentySix;
    for (int i = 1; i <= 26; ++i)
        twentySix.push_back("B" + std::to_string(i) + ".TXT");
    std::string full;
    for (int i = 21; i <= 25; ++i)
        full +=
            "C.DAT:" + std::to_string(i) + ": \"B" + std::to_string(i) + ".TXT\" \"Bulletin " +
            std::to_string(i) +
            "\" from 2000-01-01 to 2092-12-31: not listed: 20 bulletins are already listed, and the list "
            "reads no further\n";

    const std::vector<Case> cases = {
        {"listed, expired, not yet current",
         "A.TXT,Safety,R,930101,921231\r\nB.TXT,Party,R,981101,981231\r\nC.TXT,Move,R,900101,921231\r\n",
         {"A.TXT"},
         "C.DAT:1: \"A.TXT\" \"Safety\" from 1993-01-01 to 2092-12-31: listed\n"
         "C.DAT:2: \"B.TXT\" \"Party\" from 1998-11-01 to 1998-12-31: expired\n"
         "C.DAT:3: \"C.TXT\" \"Move\" from 2090-01-01 to 2092-12-31: not yet current\n"
         "C.DAT: today 2026-12-22: 1 listed, 1 expired, 1 not yet current; no error box, 0 warnings\n",
         0},
        {"a listed bulletin that cannot be opened",
         "GONE.TXT,Gone,R,000101,921231\n",
         {},
         "C.DAT:1: \"GONE.TXT\" \"Gone\" from 2000-01-01 to 2092-12-31: listed\n"
         "C.DAT:1: warning: \"GONE.TXT\" cannot be opened (No such file or directory): choosing it shows the "
         "error box \"Cannot open file: ...\", \"Error No: 2\" and the program ends\n"
         "C.DAT: today 2026-12-22: 1 listed, 0 expired, 0 not yet current; no error box, 1 warning\n",
         1},
        {"a blank line shifts the next record",
         "A.TXT,One,R,000101,921231\n\nB.TXT,Two,R,000101,921231\n",
         {"A.TXT", "B.TXT"},
         "C.DAT:1: \"A.TXT\" \"One\" from 2000-01-01 to 2092-12-31: listed\n"
         "C.DAT:3: warning: a blank line before this record: its file name begins with a line feed, so the "
         "bulletin cannot be opened\n"
         "C.DAT:3: \"\\nB.TXT\" \"Two\" from 2000-01-01 to 2092-12-31: listed\n"
         "C.DAT:3: warning: \"\\nB.TXT\" cannot be opened (No such file or directory): choosing it shows the "
         "error box \"Cannot open file: ...\", \"Error No: 2\" and the program ends\n"
         "C.DAT: today 2026-12-22: 2 listed, 0 expired, 0 not yet current; no error box, 2 warnings\n",
         1},
        {"a date that is not a real date",
         "A.TXT,Odd,R,000101,991399\nB.TXT,Empty,R,,921231\n",
         {},
         "C.DAT:1: \"A.TXT\" \"Odd\" from 2000-01-01 to 1999-13-99: expired\n"
         "C.DAT:1: warning: param2 (last day) \"991399\" is not a real date (it counts as 1999-13-99)\n"
         "C.DAT:1: warning: never listed: the last day is before the first\n"
         "C.DAT:2: \"B.TXT\" \"Empty\" from 2000-00-00 to 2092-12-31: listed\n"
         "C.DAT:2: warning: param1 (first day) \"\" is not a real date (it counts as 2000-00-00)\n"
         "C.DAT:2: warning: \"B.TXT\" cannot be opened (No such file or directory): choosing it shows the "
         "error box \"Cannot open file: ...\", \"Error No: 2\" and the program ends\n"
         "C.DAT: today 2026-12-22: 1 listed, 1 expired, 0 not yet current; no error box, 4 warnings\n",
         1},
        {"29 February only in a leap year, 2000 and 2092 among them",
         "A.TXT,Leap,R,000229,920229\nB.TXT,Leap,R,960229,270229\nC.TXT,Not,R,260229,930229\n",
         {"A.TXT"},
         "C.DAT:1: \"A.TXT\" \"Leap\" from 2000-02-29 to 2092-02-29: listed\n"
         "C.DAT:2: \"B.TXT\" \"Leap\" from 1996-02-29 to 2027-02-29: listed\n"
         "C.DAT:2: warning: param2 (last day) \"270229\" is not a real date (it counts as 2027-02-29)\n"
         "C.DAT:2: warning: \"B.TXT\" cannot be opened (No such file or directory): choosing it shows the "
         "error box \"Cannot open file: ...\", \"Error No: 2\" and the program ends\n"
         "C.DAT:3: \"C.TXT\" \"Not\" from 2026-02-29 to 1993-02-29: expired\n"
         "C.DAT:3: warning: param1 (first day) \"260229\" is not a real date (it counts as 2026-02-29)\n"
         "C.DAT:3: warning: param2 (last day) \"930229\" is not a real date (it counts as 1993-02-29)\n"
         "C.DAT:3: warning: never listed: the last day is before the first\n"
         "C.DAT: today 2026-12-22: 2 listed, 1 expired, 0 not yet current; no error box, 5 warnings\n",
         1},
        {"the last day before the first, and on it",
         "A.TXT,Backwards,R,270101,261231\nB.TXT,One day,R,261222,261222\n",
         {"B.TXT"},
         "C.DAT:1: \"A.TXT\" \"Backwards\" from 2027-01-01 to 2026-12-31: not yet current\n"
         "C.DAT:1: warning: never listed: the last day is before the first\n"
         "C.DAT:2: \"B.TXT\" \"One day\" from 2026-12-22 to 2026-12-22: listed\n"
         "C.DAT: today 2026-12-22: 1 listed, 0 expired, 1 not yet current; no error box, 1 warning\n",
         0},
        {"a bad code ends the reading",
         "A.TXT,Good,R,000101,921231\nB.TXT,Bad,r,000101,921231\nC.TXT,Never,R,000101,921231\n",
         {"A.TXT"},
         "C.DAT:1: \"A.TXT\" \"Good\" from 2000-01-01 to 2092-12-31: listed\n"
         "C.DAT:2: \"B.TXT\" \"Bad\": error: the code \"r\" does not begin with R; the list shows the error box "
         "\"Error on field: code\", \"Line No: 1\" and the program ends\n"
         "C.DAT: today 2026-12-22: 1 listed, 0 expired, 0 not yet current; the list ends in an error box, 0 "
         "warnings\n",
         1},
        {"a title of 55 characters",
         "A.TXT," + std::string(55, 't') + ",R,000101,921231\n",
         {"A.TXT"},
         "C.DAT:1: \"A.TXT\" \"" + std::string(55, 't') +
             "\": error: the code is empty; it must be R (the "
             "title fills its 55 bytes without a comma: at most 54 fit); the list shows the error box "
             "\"Error on field: code\", \"Line No: 1\" and the program ends\n"
             "C.DAT: today 2026-12-22: 0 listed, 0 expired, 0 not yet current; the list ends in an error box, 0 "
             "warnings\n",
         1},
        {"a long title runs into a bad code: the error tells it all",
         "A.TXT," + std::string(55, 't') + "ok,R,000101,921231\n",
         {"A.TXT"},
         "C.DAT:1: \"A.TXT\" \"" + std::string(55, 't') +
             "\": error: the code \"o\" does not begin with R (the "
             "title fills its 55 bytes without a comma: at most 54 fit); the list shows the error box "
             "\"Error on field: code\", \"Line No: 1\" and the program ends\n"
             "C.DAT: today 2026-12-22: 0 listed, 0 expired, 0 not yet current; the list ends in an error box, 0 "
             "warnings\n",
         1},
        {"a title that runs into a code of R",
         "A.TXT," + std::string(55, 't') + "R,000101,921231\n",
         {"A.TXT"},
         "C.DAT:1: \"A.TXT\" \"" + std::string(55, 't') +
             "\" from 2000-01-01 to 2092-12-31: listed\n"
             "C.DAT:1: warning: the title is cut: it runs past its 54 bytes, and what follows is read as the "
             "code\n"
             "C.DAT: today 2026-12-22: 1 listed, 0 expired, 0 not yet current; no error box, 1 warning\n",
         0},
        {"the file ends after a file name and its comma",
         "A.TXT,",
         {},
         "C.DAT:1: \"A.TXT\": error: the file ends after the file name: there is no title; the list shows the "
         "error box \"Error on field: title\", \"Line No: 2\" and the program ends\n"
         "C.DAT: today 2026-12-22: 0 listed, 0 expired, 0 not yet current; the list ends in an error box, 0 "
         "warnings\n",
         1},
        {"trailing blanks after param2 start the next record",
         "A.TXT,One,R,000101,921231   \nB.TXT,Two,R,000101,921231\n",
         {"A.TXT"},
         "C.DAT:1: \"A.TXT\" \"One\" from 2000-01-01 to 2092-12-31: listed\n"
         "C.DAT:1: warning: param2 (last day) is cut: it runs past its 6 bytes, and what follows is read as the next "
         "record\n"
         "C.DAT:1: \"  \\nB.TXT\" \"Two\" from 2000-01-01 to 2092-12-31: listed\n"
         "C.DAT:1: warning: \"  \\nB.TXT\" cannot be opened (No such file or directory): choosing it shows the "
         "error box \"Cannot open file: ...\", \"Error No: 2\" and the program ends\n"
         "C.DAT: today 2026-12-22: 2 listed, 0 expired, 0 not yet current; no error box, 2 warnings\n",
         1},
        {"a last line without a comma",
         "A.TXT,One,R,000101,921231\nleft over",
         {"A.TXT"},
         "C.DAT:1: \"A.TXT\" \"One\" from 2000-01-01 to 2092-12-31: listed\n"
         "C.DAT:2: warning: the file ends inside a file name (\"left over\" and no comma): it is not a record "
         "and is ignored\n"
         "C.DAT: today 2026-12-22: 1 listed, 0 expired, 0 not yet current; no error box, 1 warning\n",
         0},
        {"more than twenty current records", records(25) + "B26.TXT,Broken", twentySix,
         [] {
             std::string s;
             for (int i = 1; i <= 20; ++i)
                 s += "C.DAT:" + std::to_string(i) + ": \"B" + std::to_string(i) +
                      ".TXT\" \"Bulletin " + std::to_string(i) +
                      "\" from 2000-01-01 to 2092-12-31: listed\n";
             return s;
         }() +
             full +
             "C.DAT:26: \"B26.TXT\" \"Broken\": error the list never meets, as it stops after 20 bulletins: the "
             "file ends before the code; the list shows the error box \"Error on field: code\", \"Line No: 1\" "
             "and the program ends\n"
             "C.DAT: today 2026-12-22: 20 listed, 0 expired, 0 not yet current, 5 not listed (20 already "
             "listed); no error box, 0 warnings\n",
         0},
        {"control bytes spelled out, CP437 shown as its glyphs",
         "A.TXT,Caf\x82 \x1b[2J,R,000101,921231\n",
         {"A.TXT"},
         "C.DAT:1: \"A.TXT\" \"Caf\xC3\xA9 \\x1B[2J\" from 2000-01-01 to 2092-12-31: listed\n"
         "C.DAT: today 2026-12-22: 1 listed, 0 expired, 0 not yet current; no error box, 0 warnings\n",
         0},
        {"a UTF-8 title in auto",
         "A.TXT,Caf\xC3\xA9 \xE2\x80\x94 \xE2\x80\xAE\xFF,R,000101,921231\n",
         {"A.TXT"},
         "C.DAT:1: \"A.TXT\" \"Caf\xC3\xA9 \xE2\x80\x94 \\xE2\\x80\\xAE\\xFF\" from 2000-01-01 to 2092-12-31: listed\n"
         "C.DAT: today 2026-12-22: 1 listed, 0 expired, 0 not yet current; no error box, 0 warnings\n",
         0,
         platform::Charset::Utf8},
        {"a byte order mark before the first record",
         "\xEF\xBB\xBF"
         "A.TXT,One,R,000101,921231\n",
         {"A.TXT"},
         "C.DAT:1: warning: the file begins with a UTF-8 byte order mark: it is the start of the first file "
         "name, so that bulletin cannot be opened\n"
         "C.DAT:1: \"\\xEF\\xBB\\xBFA.TXT\" \"One\" from 2000-01-01 to 2092-12-31: listed\n"
         "C.DAT:1: warning: \"\\xEF\\xBB\\xBFA.TXT\" cannot be opened (No such file or directory): choosing it "
         "shows the error box \"Cannot open file: ...\", \"Error No: 2\" and the program ends\n"
         "C.DAT: today 2026-12-22: 1 listed, 0 expired, 0 not yet current; no error box, 2 warnings\n",
         1,
         platform::Charset::Utf8},
        {"a Latin-1 title",
         "A.TXT,Caf\xE9 \x96 \xA3"
         "1,R,000101,921231\n",
         {"A.TXT"},
         "C.DAT:1: \"A.TXT\" \"Caf\xC3\xA9 \xE2\x80\x93 \xC2\xA3"
         "1\" from 2000-01-01 to 2092-12-31: listed\n"
         "C.DAT: today 2026-12-22: 1 listed, 0 expired, 0 not yet current; no error box, 0 warnings\n",
         0,
         platform::Charset::Latin1},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("C.DAT", c.config);
        for (const std::string& b : c.bulletins)
            dir.write(b, "text\n");
        int status = -1;
        EXPECT_EQ(run("C.DAT", c.charset, status), c.report) << c.name;
        EXPECT_EQ(status, c.status) << c.name;
    }
}

// With nothing to read, the report is a single error line without the usual summary of today's
// date and counts.
TEST(ConfigCheck, AMissingConfigurationIsTheOpenErrorBox)
{
    // Nothing is written into the directory, so NONE.DAT cannot be found.
    ScratchDir dir;
    int status = -1;
    // The reason in brackets is the system's own text for a missing file, so the comparison relies
    // on untranslated messages.
    EXPECT_EQ(
        run("NONE.DAT", platform::Charset::Cp437, status),
        "NONE.DAT: error: the file cannot be opened (No such file or directory); the list shows the error "
        "box \"Error on Open\", \"Line No: 2\" and the program ends\n");
    EXPECT_EQ(status, 1);
}

TEST(ConfigCheck, TheSummaryNamesTheSettingsNotUnderstood)
{
    ScratchDir dir;
    dir.write("C.DAT", "A.TXT,One,R,000101,921231\n");
    dir.write("A.TXT", "text\n");
    const std::vector<std::string> notices = {"X=1 is not understood: 2 is used",
                                              "Y=3 is not understood: 4 is used"};
    int status = -1;
    EXPECT_EQ(run("C.DAT", platform::Charset::Cp437, status, notices),
              "C.DAT:1: \"A.TXT\" \"One\" from 2000-01-01 to 2092-12-31: listed\n"
              "C.DAT: today 2026-12-22: 1 listed, 0 expired, 0 not yet current; no error box, 0 "
              "warnings; X=1 is not understood: 2 is used; Y=3 is not understood: 4 is used\n");
    EXPECT_EQ(status, 0) << "a setting not understood is no fault of the configuration";
    EXPECT_EQ(run("NONE.DAT", platform::Charset::Cp437, status, {notices[0]}),
              "NONE.DAT: error: the file cannot be opened (No such file or directory); the list "
              "shows the error box \"Error on Open\", \"Line No: 2\" and the program ends; X=1 is "
              "not understood: 2 is used\n");
}

}  // namespace
