// A configuration named by a path in another folder: the bulletins and the banner lines are
// looked for in the current directory first, then beside the configuration.
#include <filesystem>

#include "program_fixture.h"

namespace e2e {
namespace {

class FilesBesideTest : public ProgramTest {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(path("srv"));
        writeFile("srv/QXDATA.DAT", configRecord("A.TXT", "Alpha") + configRecord("B.TXT", "Beta") +
                                        configRecord("C.TXT", "Gamma"));
        writeFile("srv/QXMSG.DAT", "Banner beside\nSecond line\n");
        writeFile("srv/A.TXT", "alpha beside\n");
        writeFile("srv/B.TXT", "beta beside\n");
        writeFile("B.TXT", "beta here\n");
    }
};

TEST_F(FilesBesideTest, ABulletinNotHereIsReadAndPrintedFromBesideTheConfiguration)
{
    PtyTerminal t = start({"srv/QXDATA.DAT"});
    ASSERT_TRUE(showsAll(t, {{33, 1, "Banner beside "}, {9, 8, "Alpha"}}));
    t.send(key::Enter);
    ASSERT_TRUE(shows(t, "alpha beside"));
    t.send(key::F3);
    // The copy makes no output to wait on: the file is looked at until it is whole.
    for (int i = 0; i < 250 && readFile("printer.out") != "alpha beside\r\n"; ++i)
        t.pump(20);
    ASSERT_EQ(readFile("printer.out"), "alpha beside\r\n");
    t.send(key::Esc);
    ASSERT_TRUE(gone(t, "alpha beside"));
    // Here first: the copy in the current directory is the one shown.
    t.send(key::Down);
    t.send(key::Enter);
    ASSERT_TRUE(shows(t, "beta here"));
    t.send(key::Esc);
    ASSERT_TRUE(gone(t, "beta here"));
    // Nowhere: the error box names the file as the configuration does, as ever.
    t.send(key::Down);
    t.send(key::Enter);
    ASSERT_TRUE(showsAll(t, {{7, 12, "Error No: 2 "}, {7, 15, "Cannot open file: C.TXT "}}));
    t.send(key::Enter);
    EXPECT_TRUE(endsRestored(t, 1));
}

TEST_F(FilesBesideTest, TheBannerHereComesFirst)
{
    writeFile("QXMSG.DAT", "Banner here\nSecond\n");
    PtyTerminal t = start({"srv/QXDATA.DAT"});
    ASSERT_TRUE(showsAll(t, {{34, 1, "Banner here "}, {9, 8, "Alpha"}}));
    t.send(key::alt('x'));
    EXPECT_TRUE(endsRestored(t, 0));
}

TEST_F(FilesBesideTest, CheckSaysWhereItFindsEachFile)
{
    PtyTerminal t = start({"--check", "srv/QXDATA.DAT"}, {.cols = 200});
    for (
        const char* line :
        {"srv/QXDATA.DAT:1: \"A.TXT\" \"Alpha\" from 2026-12-01 to 2027-01-31: listed, from "
         "\"srv/A.TXT\"",
         "srv/QXDATA.DAT:2: \"B.TXT\" \"Beta\" from 2026-12-01 to 2027-01-31: listed, from "
         "\"B.TXT\"",
         "srv/QXDATA.DAT:3: warning: \"C.TXT\" cannot be opened (No such file or directory; looked "
         "for here and in \"srv/\")",
         "srv/QXDATA.DAT: the banner lines are read from \"srv/QXMSG.DAT\""})
        EXPECT_TRUE(shows(t, line)) << line;
    EXPECT_TRUE(t.waitExit().exitedWith(1));

    std::filesystem::remove(path("srv/QXMSG.DAT"));
    PtyTerminal again = start({"--check", "srv/QXDATA.DAT"}, {.cols = 200});
    EXPECT_TRUE(shows(again, "srv/QXDATA.DAT: no QXMSG.DAT here or in \"srv/\": the built-in "
                             "banner lines are shown"));
    EXPECT_TRUE(again.waitExit().exitedWith(1));
}

}  // namespace
}  // namespace e2e
