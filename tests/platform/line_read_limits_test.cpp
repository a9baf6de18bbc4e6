// Cases that the line-read fuzz target found: limits at the ends of an int.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/dos_text_file.h"
#include "support/scratch_dir.h"

namespace {

TEST(LineReadLimits, LimitsBelowTwoTakeNothingAndTheLargestTakesTheLine)
{
    ScratchDir dir;
    const std::string path = dir.write("f", "A\nBC");

    struct Case {
        int limit;
        int taken;           // characters the read takes
        const char* stored;  // what it stores
    };
    // INT_MIN was the fuzz find: limit - 1 overflowed.
    const Case cases[] = {
        {INT_MIN, 0, ""}, {-1, 0, ""}, {0, 0, ""}, {1, 0, ""}, {INT_MAX, 2, "A"},
    };
    for (const Case& c : cases) {
        platform::DosTextFile file;
        ASSERT_EQ(file.open(path.c_str()), 0);
        char buffer[8] = "xxxxxxx";
        platform::DosTextFile::LineRead r = file.readLine(buffer, sizeof buffer, c.limit, '\n');
        EXPECT_TRUE(r.ok) << "limit " << c.limit;
        EXPECT_EQ(r.taken, c.taken) << "limit " << c.limit;
        EXPECT_STREQ(buffer, c.stored) << "limit " << c.limit;
        // A read that took nothing left the position alone.
        if (c.taken == 0) {
            r = file.readLine(buffer, sizeof buffer, 8, '\n');
            EXPECT_EQ(r.taken, 2) << "after limit " << c.limit;
            EXPECT_STREQ(buffer, "A") << "after limit " << c.limit;
        }
    }
}

}  // namespace
