// What reaches the printer when a bulletin is printed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "reader/bulletin_state.h"
#include "support/scratch_dir.h"

namespace {

// Points "LPT1" at a target for the life of the object.
struct PrinterSetting {
    explicit PrinterSetting(const std::string& target) { setenv("QUILLORY_PRINTER", target.c_str(), 1); }
    ~PrinterSetting() { unsetenv("QUILLORY_PRINTER"); }
};

void setCurrent(const char* name) { std::snprintf(currentBulletinFile, currentBulletinFileSize, "%s", name); }

struct PrintCase {
    const char* name;
    std::string file;
    std::string printed;
};

TEST(Print, BytesThatReachThePrinter)
{
    std::string many;
    for (int i = 0; i < 1200; ++i)
        many += std::string(200, static_cast<char>('a' + i % 26)) + "\n";
    std::string manyPrinted;
    for (int i = 0; i < 1200; ++i)
        manyPrinted += std::string(200, static_cast<char>('a' + i % 26)) + "\r\n";
    const PrintCase cases[] = {
        {"LF becomes CR LF", "a\nb\n", "a\r\nb\r\n"},
        {"CR LF stays CR LF", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"a lone CR is dropped", "over\rprint\n", "overprint\r\n"},
        {"Ctrl-Z ends the input", "before\x1a" "after\n", "before"},
        {"tab, form feed and high bytes pass", "\t\f\x80\xb3\xfe\xff end", "\t\f\x80\xb3\xfe\xff end"},
        {"empty file", "", ""},
        {"more than 1000 lines of more than 132 characters, whole", many, manyPrinted},
    };
    for (const PrintCase& c : cases) {
        ScratchDir dir;
        dir.write("b.txt", c.file);
        PrinterSetting printer(dir.path() + "/printer.out");
        setCurrent("b.txt");
        EXPECT_EQ(printFile(), 0);
        EXPECT_EQ(dir.read("printer.out"), c.printed) << c.name;
    }
}

TEST(Print, TwiceGivesTwoCopiesBackToBackAndTheFileAsItIsNow)
{
    ScratchDir dir;
    dir.write("b.txt", "one\n");
    PrinterSetting printer(dir.path() + "/printer.out");
    setCurrent("b.txt");
    printFile();
    dir.write("b.txt", "two\n");  // changed on disk after it was shown
    printFile();
    EXPECT_EQ(dir.read("printer.out"), "one\r\ntwo\r\n");
}

TEST(Print, ThroughACommandWithoutAShell)
{
    ScratchDir dir;
    dir.write("b.txt", "x\ny\n");
    // Shell syntax in the setting is passed to the program as it stands, never interpreted.
    PrinterSetting printer("|dd of=" + dir.path() + "/piped.out status=none");
    setCurrent("b.txt");
    printFile();
    EXPECT_EQ(dir.read("piped.out"), "x\r\ny\r\n");
}

TEST(Print, ADeletedBulletinPrintsNothingAndAnUnopenablePrinterReadsNothing)
{
    ScratchDir dir;
    PrinterSetting printer(dir.path() + "/printer.out");
    setCurrent("deleted.txt");
    printFile();
    EXPECT_EQ(dir.read("printer.out"), "");
    EXPECT_TRUE(std::ifstream(dir.path() + "/printer.out").good()) << "the device was opened";

    PrinterSetting nowhere(dir.path() + "/missing/dir/printer.out");
    dir.write("b.txt", "data\n");
    setCurrent("b.txt");
    EXPECT_EQ(printFile(), 0);
    EXPECT_FALSE(std::ifstream(dir.path() + "/LPT1").good()) << "no LPT1 file is ever made";
}

}  // namespace

#include "framework/keys.h"
#include "support/headless_app.h"
#include "support/screen_text.h"

namespace {

TEST(Print, AFailingPrinterAsksOnTheBottomLineAndEnterRetriesEscGivesUp)
{
    ScratchDir dir;
    HeadlessApp h;
    dir.write("b.txt", "short\n");
    PrinterSetting printer("/dev/full");  // every write fails with "No space left on device"
    setCurrent("b.txt");
    int asked = 0;
    auto bottomLine = [&asked](const platform::HeadlessDriver& d) {
        ++asked;
        std::string row = utf8Row(d, 24);
        EXPECT_NE(row.find("No space left on device"), std::string::npos) << row;
        EXPECT_NE(row.find("Enter Retry  Esc Cancel"), std::string::npos) << row;
        EXPECT_EQ(d.attr(static_cast<int>(row.find("Enter")), 24), 0x4E) << "the keys are highlighted";
    };
    h.driver().check(bottomLine).key(kbEnter).check(bottomLine).key(kbEsc);
    EXPECT_EQ(printFile(), 0);
    EXPECT_EQ(asked, 2) << "Enter retried the write once; Esc gave it up";
    EXPECT_FALSE(h.driver().exhausted());
    // The bottom row is the status line again once the copy has ended.
    TProgram::application->paintScreen();
    EXPECT_EQ(utf8Row(h.driver(), 24).find("Retry"), std::string::npos);
}

}  // namespace
