#include "platform/dos_text_file.h"

#include <gtest/gtest.h>

#include "support/scratch_dir.h"
#include "support/visible_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The files of one test in a directory of their own.
class TextFileTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& bytes) const
    {
        return scratch_.write(name, bytes);
    }

    // Must be declared before dir_, which is initialised from it; members are initialised in the
    // order of their declaration.
    ScratchDir scratch_;
    const std::string dir_ = scratch_.path();
};

struct Read {
    std::size_t capacity;
    // One more than the characters a read may take, the delimiter among them: with 51, a read
    // takes at most 50. It is separate from capacity, which bounds what is stored, NUL included.
    int limit;
    char delimiter;
    // What the read must give: its result, the characters taken and the stored bytes (the
    // terminating NUL not included), and the state of the stream afterwards.
    bool ok;
    // Counts the delimiter if it was reached and the characters dropped for lack of room, but no
    // CR. "abcdefgh" and LF read with capacity 4 and limit 20 give 9 taken and "abc" stored.
    int taken;
    std::string stored;
    // Becomes true when a read runs into the end, not when it takes the last byte. A read that
    // stops at a final LF leaves it false, and the next read then fails; "abc" without LF sets it
    // at once, though that read succeeds.
    bool atEnd;
};

struct ReadCase {
    const char* name;
    // A std::string and not a C string, since one of the cases has a NUL in the middle of its
    // data.
    std::string data;
    std::vector<Read> reads;
};

// Lets GoogleTest name a failing parameter by its description and its data.
std::ostream& operator<<(std::ostream& os, const ReadCase& c)
{
    return os << c.name << " on \"" << visible(c.data) << "\"";
}

// These have to stand above readCases: both are initialised at run time, in the order they appear
// here, and the table copies from these strings.
const std::string s49(49, 'a'), s50(50, 'b'), s60(60, 'c'), s41(41, 'f'), s132(132, 'x');

// Header lines: limit 51 into 51 bytes. Bulletin lines: limit 133 into 133 bytes. Fields:
// budget + 1 with a comma or a line feed.
Read header(bool ok, int taken, std::string stored, bool atEnd = false)
{
    return {51, 51, '\n', ok, taken, std::move(stored), atEnd};
}

// clang-format off
const ReadCase readCases[] = {
    {"49 characters and LF are one line", s49 + "\nnext\n",
     {header(true, 50, s49), header(true, 5, "next"), header(false, 0, "", true)}},
    {"50 characters and LF leave the LF for an empty second read", s50 + "\nnext\n",
     {header(true, 50, s50), header(true, 1, ""), header(true, 5, "next")}},
    {"60 characters are cut after 50, the rest is the next read", s60 + "\nnext\n",
     {header(true, 50, s60.substr(0, 50)), header(true, 11, s60.substr(50))}},
    {"an empty file fails the first read", "", {header(false, 0, "", true)}},
    {"a last line without LF is read, then the end fails",
     "abc",
     {header(true, 3, "abc", true), header(false, 0, "", true), header(false, 0, "", true)}},
    {"CR LF reads as LF", "a\r\n\r\nb\r\n",
     {header(true, 2, "a"), header(true, 1, ""), header(true, 2, "b"), header(false, 0, "", true)}},
    {"a CR anywhere is dropped and not counted", "a\rb\r\r\rc\r\n",
     {header(true, 4, "abc"), header(false, 0, "", true)}},
    {"Ctrl-Z ends the data for good", std::string("ab\x1A" "cd\nef\n"),
     {header(true, 2, "ab", true), header(false, 0, "", true), header(false, 0, "", true)}},
    {"Ctrl-Z at the start of a line", std::string("ab\n\x1A" "cd\n"),
     {header(true, 3, "ab"), header(false, 0, "", true)}},
    {"NUL is data", std::string("a\0b\n", 4),
     {header(true, 4, std::string("a\0b", 3)), header(false, 0, "", true)}},
    {"bytes 0x80..0xFF are data", "\x80\xB3\xFF\n", {header(true, 4, "\x80\xB3\xFF")}},
    {"a field that fills its budget leaves the comma for the next read", "1234567,931231\n",
     {{7, 8, ',', true, 7, "123456", false},
      {7, 8, ',', true, 1, "", false},
      {7, 8, '\n', true, 7, "931231", false}}},
    {"the comma ends a field, the line feed is data to it", "a\nb,c\n",
     {{41, 42, ',', true, 4, "a\nb", false}, {41, 42, '\n', true, 2, "c", false}}},
    {"a file name of 41 characters keeps 40 and leaves the comma", s41 + ",T,R",
     {{41, 42, ',', true, 41, s41.substr(0, 40), false},
      {41, 42, ',', true, 1, "", false},
      {56, 56, ',', true, 2, "T", false},
      {2, 3, ',', true, 1, "R", true}}},
    {"a capacity below the limit drops characters but not the position", "abcdefgh\nnext\n",
     {{4, 20, '\n', true, 9, "abc", false}, {4, 20, '\n', true, 5, "nex", false}}},
    {"a code of two characters: one kept, the comma left over", "RX,930101",
     {{2, 3, ',', true, 2, "R", false}, {2, 3, ',', true, 1, "", false}}},
    {"132 characters and LF give an empty entry after them", s132 + "\nz",
     {{133, 133, '\n', true, 132, s132, false},
      {133, 133, '\n', true, 1, "", false},
      {133, 133, '\n', true, 1, "z", true}}},
};
// clang-format on

class BoundedRead : public TextFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(BoundedRead, TakesStoresAndFailsAsTheRuleSays)
{
    const ReadCase& c = GetParam();
    platform::DosTextFile file;
    ASSERT_EQ(file.open(write("data", c.data).c_str()), 0);
    // The reads share one file object, so their order matters. With "1234567,931231", the first
    // read takes seven digits and stops at its limit, the second finds just the comma and gives an
    // empty field, and the third reads the date.
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
        const Read& r = c.reads[i];
        SCOPED_TRACE("read " + std::to_string(i + 1));
        // Marks where the NUL must go and shows any byte written past the capacity.
        std::vector<char> buffer(r.capacity + 8, '#');
        platform::DosTextFile::LineRead got =
            file.readLine(buffer.data(), r.capacity, r.limit, r.delimiter);
        EXPECT_EQ(got.ok, r.ok);
        EXPECT_EQ(got.taken, r.taken);
        // The NUL is part of the comparison, so a missing or misplaced one shows up as a '#'. A
        // failed read is held to the same rule: it must leave an empty string.
        std::string expected = r.stored + '\0';
        EXPECT_EQ(visible(std::string(buffer.data(), expected.size())), visible(expected));
        EXPECT_EQ(std::string(buffer.data() + r.capacity, 8), std::string(8, '#'))
            << "written past the capacity";
        EXPECT_EQ(file.atEnd(), r.atEnd);
        // failed() has to follow the latest read: a last line without LF reaches the end and still
        // is no failure.
        EXPECT_EQ(file.failed(), !r.ok);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BoundedRead, ::testing::ValuesIn(readCases));

// The 16 KiB buffer is refilled many times; lines and CR LF pairs that straddle a refill must
// read as any other.
TEST_F(TextFileTest, LinesAcrossBufferRefillsReadWhole)
{
    std::string data;
    std::vector<std::string> lines;
    // The lines add up to about 84,000 bytes. Lengths that repeat every 23 lines and a CR on every
    // third put the refills at different points of a line.
    for (int i = 0; i < 4000; ++i) {
        std::string line =
            "line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 23), '.');
        lines.push_back(line);
        data += line + (i % 3 == 0 ? "\r\n" : "\n");
    }
    std::string path = write("big", data);

    platform::DosTextFile file;
    ASSERT_EQ(file.open(path.c_str()), 0);
    char buffer[133];
    for (const std::string& expected : lines) {
        // ASSERT stops at the first wrong line; once the position is off, the thousands after it
        // would fail as well.
        ASSERT_TRUE(file.readLine(buffer, sizeof buffer, 133, '\n').ok) << expected;
        ASSERT_EQ(std::string(buffer), expected);
    }
    EXPECT_FALSE(file.readLine(buffer, sizeof buffer, 133, '\n').ok);

    // get() gives the same bytes without the CRs.
    ASSERT_EQ(file.open(path.c_str()), 0);
    std::string got;
    // c must be an int: get() returns bytes as 0 to 255 and the end as a negative value, so byte
    // 0xFF stays apart from the end.
    for (int c; (c = file.get()) >= 0;)
        got += static_cast<char>(c);
    std::string withoutCr;
    for (char ch : data)
        if (ch != '\r')
            withoutCr += ch;
    EXPECT_EQ(got, withoutCr);
    EXPECT_TRUE(file.atEnd());
    // Running into the end is a failure for readLine() but not for get().
    EXPECT_FALSE(file.failed());
}

TEST_F(TextFileTest, GetPassesEveryByteButCrAndStopsAtCtrlZ)
{
    std::string data;
    // All byte values but 26, which is Ctrl-Z and would end the data early. The CR stays in and
    // must be missing from the result.
    for (int b = 0; b < 256; ++b)
        if (b != 26)
            data += static_cast<char>(b);
    platform::DosTextFile file;
    // The literal is split after \x1A because the 'a' of "after" is a hex digit and would be read
    // as part of the escape.
    ASSERT_EQ(file.open(write("bytes", data + "\x1A"
                                              "after")
                            .c_str()),
              0);
    std::string got;
    for (int c; (c = file.get()) >= 0;)
        got += static_cast<char>(c);
    std::string expected;
    for (char ch : data)
        if (ch != '\r')
            expected += ch;
    EXPECT_EQ(visible(got), visible(expected));
    EXPECT_TRUE(file.atEnd());
    EXPECT_EQ(file.get(), -1) << "nothing after a Ctrl-Z is data";
}

TEST_F(TextFileTest, OpenReportsTheSystemError)
{
    platform::DosTextFile file;
    EXPECT_EQ(file.open((dir_ + "/missing.txt").c_str()), ENOENT);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.open((dir_ + "/no/such/dir.txt").c_str()), ENOENT);
    EXPECT_EQ(file.open(""), ENOENT);
    // POSIX lets a directory be opened for reading, so this requires open() itself to turn it
    // down, not the first read.
    EXPECT_EQ(file.open(dir_.c_str()), EISDIR);
    EXPECT_FALSE(file.isOpen());
}

TEST_F(TextFileTest, ReopeningStartsAfreshAfterAFailure)
{
    std::string path = write("one", "x\n");
    platform::DosTextFile file;
    ASSERT_EQ(file.open(path.c_str()), 0);
    char buffer[8];
    ASSERT_TRUE(file.readLine(buffer, sizeof buffer, 8, '\n').ok);
    // Puts the file into the failed state at its end, which the second open() must clear along
    // with the position.
    ASSERT_FALSE(file.readLine(buffer, sizeof buffer, 8, '\n').ok);
    ASSERT_EQ(file.open(path.c_str()), 0);
    EXPECT_FALSE(file.atEnd());
    EXPECT_FALSE(file.failed());
    EXPECT_TRUE(file.readLine(buffer, sizeof buffer, 8, '\n').ok);
    EXPECT_STREQ(buffer, "x");
}

// With no writer, a blocking open of a FIFO would hang the program; it must read as empty.
TEST_F(TextFileTest, FifoWithoutWriterReadsAsEmpty)
{
    std::string path = dir_ + "/fifo";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    platform::DosTextFile file;
    ASSERT_EQ(file.open(path.c_str()), 0);
    // The old text shows that a read which takes nothing still empties the buffer.
    char buffer[51] = "unchanged";
    platform::DosTextFile::LineRead r = file.readLine(buffer, sizeof buffer, 51, '\n');
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.taken, 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(file.atEnd());
}

}  // namespace
