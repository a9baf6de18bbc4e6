// Printing copies a block at a time: DosTextFile::read and PrinterStream::write must give
// exactly the bytes that get() and put() give one by one, wherever the blocks fall.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos_text_file.h"
#include "platform/printer.h"

namespace {

namespace fs = std::filesystem;

class BlockCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quillory-blk-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        const char* old = std::getenv("QUILLORY_PRINTER");
        hadPrinter_ = old != nullptr;
        if (old)
            oldPrinter_ = old;
    }
    void TearDown() override
    {
        if (hadPrinter_)
            setenv("QUILLORY_PRINTER", oldPrinter_.c_str(), 1);
        else
            unsetenv("QUILLORY_PRINTER");
        fs::remove_all(dir_);
    }
    std::string write(const std::string& name, const std::string& bytes) const
    {
        std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string readAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string dir_;
    bool hadPrinter_ = false;
    std::string oldPrinter_;
};

// The file reader's own buffer holds 16384 bytes; the printer's block 4096.
std::string around(std::size_t at, const std::string& s) { return std::string(at, 'x') + s + "tail\n"; }

struct Input {
    const char* name;
    std::string bytes;
};

const Input inputs[] = {
    {"empty", ""},
    {"CR LF and lone CR", "one\r\ntwo\rthree\n\r\r\nfour"},
    {"Ctrl-Z in the middle", "kept\r\nkept\x1a" "dropped\r\n"},
    {"CR on the last place of the reader's buffer", around(16383, "\r\n")},
    {"Ctrl-Z on the first place of its second buffer", around(16384, "\x1a")},
    {"line feeds around the printer's block", around(4094, "\n\n") + around(4095, "\n")},
    {"every byte value", [] {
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
        setenv("QUILLORY_PRINTER", byByte.c_str(), 1);
        platform::PrinterStream one;
        ASSERT_TRUE(one.open());
        for (unsigned char c : in.bytes)
            one.put(c);
        one.close();
        for (std::size_t block : {1u, 5u, 4096u, 20000u}) {
            fs::remove(inBlocks);
            setenv("QUILLORY_PRINTER", inBlocks.c_str(), 1);
            platform::PrinterStream printer;
            ASSERT_TRUE(printer.open());
            const auto* data = reinterpret_cast<const unsigned char*>(in.bytes.data());
            for (std::size_t at = 0; at < in.bytes.size(); at += block)
                printer.write(data + at, std::min(block, in.bytes.size() - at));
            printer.close();
            EXPECT_EQ(readAll(inBlocks), readAll(byByte)) << in.name << ", blocks of " << block;
        }
    }
}

// Without a handler a fault is given up at once, as with put(): the stream fails and takes
// nothing more.
TEST_F(BlockCopyTest, WriteStopsAtAFault)
{
    setenv("QUILLORY_PRINTER", "/dev/full", 1);
    platform::setCriticalErrorHandler(nullptr);
    platform::PrinterStream printer;
    ASSERT_TRUE(printer.open());
    const std::string text(10000, 'a');
    printer.write(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    EXPECT_TRUE(printer.failed());
    printer.close();
}

}  // namespace
