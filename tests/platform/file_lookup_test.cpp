// Where a file the configuration names is read from: the current directory first, then the
// configuration's own folder.
#include "platform/file_lookup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/scratch_dir.h"

namespace {

TEST(FileLookup, TheCurrentDirectoryFirstThenTheConfigurationsFolder)
{
    ScratchDir dir;  // the current directory
    std::filesystem::create_directories("srv/sub");
    dir.write("srv/QXDATA.DAT", "");
    dir.write("srv/THERE.TXT", "there\n");
    dir.write("srv/BOTH.TXT", "beside\n");
    dir.write("BOTH.TXT", "here\n");
    dir.write("HERE.TXT", "here\n");
    dir.write("srv/sub/DEEP.TXT", "deep\n");
    const std::string abs = dir.path() + "/srv/THERE.TXT";
    const std::string absConfig = dir.path() + "/srv/QXDATA.DAT";
    struct Case {
        const char* name;
        const char* config;
        std::string want;
    };
    const Case cases[] = {
        {"THERE.TXT", "srv/QXDATA.DAT", "srv/THERE.TXT"},
        {"BOTH.TXT", "srv/QXDATA.DAT", "BOTH.TXT"},
        {"HERE.TXT", "srv/QXDATA.DAT", "HERE.TXT"},
        {"NONE.TXT", "srv/QXDATA.DAT", "NONE.TXT"},
        {"sub/DEEP.TXT", "srv/QXDATA.DAT", "srv/sub/DEEP.TXT"},
        {"THERE.TXT", "QXDATA.DAT", "THERE.TXT"},
        {"THERE.TXT", "./QXDATA.DAT", "THERE.TXT"},
        {"THERE.TXT", "srv/", "srv/THERE.TXT"},
        {"srv", "srv/QXDATA.DAT", "srv"},
        {abs.c_str(), "elsewhere/QXDATA.DAT", abs},
        {"/nowhere/THERE.TXT", "srv/QXDATA.DAT", "/nowhere/THERE.TXT"},
        {"\nTHERE.TXT", "srv/QXDATA.DAT", "\nTHERE.TXT"},
        {"", "srv/QXDATA.DAT", ""},
        {"THERE.TXT", absConfig.c_str(), abs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::besideConfiguration(c.name, c.config), c.want)
            << c.name << " for " << c.config;
}

// A name here that cannot be looked at (a loop of links, a name too long) is not "no such
// file": it is opened as it stands, and the error tells of it, not of a copy elsewhere.
TEST(FileLookup, ANameHereThatCannotBeLookedAtIsNotPassedOver)
{
    ScratchDir dir;
    std::filesystem::create_directories("srv");
    dir.write("srv/LOOP.TXT", "beside\n");
    ASSERT_EQ(symlink("LOOP.TXT", "LOOP.TXT"), 0);
    EXPECT_EQ(platform::besideConfiguration("LOOP.TXT", "srv/QXDATA.DAT"), "LOOP.TXT");
    // A link to nothing is no file: the one beside is read.
    dir.write("srv/GONE.TXT", "beside\n");
    ASSERT_EQ(symlink("nothing", "GONE.TXT"), 0);
    EXPECT_EQ(platform::besideConfiguration("GONE.TXT", "srv/QXDATA.DAT"), "srv/GONE.TXT");
}

}  // namespace
