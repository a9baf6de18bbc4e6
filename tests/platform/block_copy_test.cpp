// Printing copies a block at a time: DosTextFile::read and PrinterStream::write must give
// exactly the bytes that get() and put() give one by one, wherever the blocks fall.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/dos_text_file.h"
#include "platform/printer.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

class BlockCopyTest : public ::testing::Test {
protected:
    static platform::Settings printingTo(const std::string& target)
    {
        platform::Settings s;
        s.printer = target;
        return s;
    }
    std::string write(const std::string& name, const std::string& bytes) const
    {
        return scratch_.write(name, bytes);
    }
    ScratchDir scratch_;
    const std::string dir_ = scratch_.path();
};

// The file reader's own buffer holds 16384 bytes; the printer's block 4096.
std::string around(std::size_t at, const std::string& s)
{
    return std::string(at, 'x') + s + "tail\n";
}

struct Input {
    const char* name;
    std::string bytes;
};

const Input inputs[] = {
    {"empty", ""},
    {"CR LF and lone CR", "one\r\ntwo\rthree\n\r\r\nfour"},
    {"Ctrl-Z in the middle", "kept\r\nkept\x1a"
                             "dropped\r\n"},
    {"CR on the last place of the reader's buffer", around(16383, "\r\n")},
    {"Ctrl-Z on the first place of its second buffer", around(16384, "\x1a")},
    {"line feeds around the printer's block", around(4094, "\n\n") + around(4095, "\n")},
    {"every byte value",
     [] {
         std::string s;
         for (int i = 0; i < 256; ++i)
             if (i != 26)
                 s += static_cast<char>(i);
         return s + s + s;
     }()},
};

TEST_F(BlockCopyTest, ReadGivesWhatGetGives)
{
    for (const Input& in : inputs) {
        const std::string path = write("in.txt", in.bytes);
        platform::DosTextFile byByte;
        ASSERT_EQ(byByte.open(path.c_str()), 0);
        std::string expected;
        for (int c = byByte.get(); c >= 0; c = byByte.get())
            expected += static_cast<char>(c);
        for (std::size_t block : {1u, 7u, 4096u, 100000u}) {
            platform::DosTextFile file;
            ASSERT_EQ(file.open(path.c_str()), 0);
            std::string got;
            unsigned char buf[100000];
            while (std::size_t n = file.read(buf, block))
                got.append(reinterpret_cast<char*>(buf), n);
            EXPECT_EQ(got, expected) << in.name << ", blocks of " << block;
            EXPECT_TRUE(file.atEnd()) << in.name;
            EXPECT_EQ(file.read(buf, block), 0u) << in.name << ": nothing after the end";
        }
    }
}

TEST_F(BlockCopyTest, WriteSendsWhatPutSends)
{
    for (const Input& in : inputs) {
        const std::string byByte = dir_ + "/put.out", inBlocks = dir_ + "/write.out";
        fs::remove(byByte);
        platform::PrinterStream one;
        ASSERT_EQ(one.open(printingTo(byByte)), "");
        for (unsigned char c : in.bytes)
            one.put(c);
        one.close();
        for (std::size_t block : {1u, 5u, 4096u, 20000u}) {
            fs::remove(inBlocks);
            platform::PrinterStream printer;
            ASSERT_EQ(printer.open(printingTo(inBlocks)), "");
            const auto* data = reinterpret_cast<const unsigned char*>(in.bytes.data());
            for (std::size_t at = 0; at < in.bytes.size(); at += block)
                printer.write(data + at, std::min(block, in.bytes.size() - at));
            printer.close();
            EXPECT_EQ(fileBytes(inBlocks), fileBytes(byByte)) << in.name << ", blocks of " << block;
        }
    }
}

// Without a handler a fault is given up at once, as with put(): the stream fails and takes
// nothing more.
TEST_F(BlockCopyTest, WriteStopsAtAFault)
{
    platform::setCriticalErrorHandler(nullptr);
    platform::PrinterStream printer;
    ASSERT_EQ(printer.open(printingTo("/dev/full")), "");
    const std::string text(10000, 'a');
    printer.write(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    EXPECT_TRUE(printer.failed());
    printer.close();
}

// A file that grows while it is read (printed onto itself through a command, say) is read up
// to the size it had when the bound was set, and then ends.
TEST_F(BlockCopyTest, StopAtPresentSizeEndsAGrowingFile)
{
    const std::string path = write("grows.txt", "one\r\ntwo\r\n");
    platform::DosTextFile file;
    ASSERT_EQ(file.open(path.c_str()), 0);
    file.stopAtPresentSize();
    scratch_.append("grows.txt", std::string(100000, 'g'));
    std::string got;
    unsigned char buf[4096];
    while (std::size_t n = file.read(buf, sizeof buf))
        got.append(reinterpret_cast<char*>(buf), n);
    EXPECT_EQ(got, "one\ntwo\n");
    EXPECT_TRUE(file.atEnd());
}

// A FIFO gives data when its writer writes; a read with a wait comes back empty-handed but
// not at the end while the writer is silent, so that the caller can look at other things.
TEST_F(BlockCopyTest, ReadWithAWaitComesBackFromASilentFifo)
{
    const std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    platform::DosTextFile file;
    ASSERT_EQ(file.open(fifo.c_str()), 0);
    file.stopAtPresentSize();  // nothing to bound: not a regular file
    unsigned char buf[64];
    EXPECT_EQ(file.read(buf, sizeof buf, 10), 0u);
    EXPECT_TRUE(file.atEnd()) << "no writer has opened it: it reads as empty";

    ASSERT_EQ(file.open(fifo.c_str()), 0);
    int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    EXPECT_EQ(file.read(buf, sizeof buf, 10), 0u);
    EXPECT_FALSE(file.atEnd()) << "the writer is there but silent";
    ASSERT_EQ(::write(writer, "ab\r\n", 4), 4);
    EXPECT_EQ(file.read(buf, sizeof buf, 1000), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "ab\n");
    ::close(writer);
    EXPECT_EQ(file.read(buf, sizeof buf, 1000), 0u);
    EXPECT_TRUE(file.atEnd());
}

}  // namespace
