#include "platform/printer.h"

#include <gtest/gtest.h>

#include "support/visible_bytes.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The handler is a plain function pointer, so what it saw lives here.
int handlerCalls = 0;
std::vector<bool> handlerAnswers;  // one answer per call; false once they run out
std::string lastMessage;

bool recordingHandler(const char* message)
{
    lastMessage = message;
    bool answer = static_cast<std::size_t>(handlerCalls) < handlerAnswers.size() &&
                  handlerAnswers[static_cast<std::size_t>(handlerCalls)];
    ++handlerCalls;
    return answer;
}

// Keeps the variables the printer looks at, and the current directory, as they were.
class SavedVariable {
public:
    explicit SavedVariable(const char* name) : name_(name)
    {
        if (const char* v = std::getenv(name))
            value_ = v;
    }
    ~SavedVariable()
    {
        if (value_)
            setenv(name_, value_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> value_;
};

class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quillory-prn-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        handlerCalls = 0;
        handlerAnswers.clear();
        lastMessage.clear();
        platform::setCriticalErrorHandler(&recordingHandler);
    }
    void TearDown() override
    {
        platform::setCriticalErrorHandler(nullptr);
        fs::remove_all(dir_);
    }

    static void target(const std::string& value) { setenv("QUILLORY_PRINTER", value.c_str(), 1); }

    static std::string readAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Prints the bytes through a fresh stream and returns whether it opened.
    static bool print(const std::string& bytes)
    {
        platform::PrinterStream printer;
        if (!printer.open())
            return false;
        for (unsigned char c : bytes)
            printer.put(c);
        printer.close();
        return true;
    }

    SavedVariable printerSetting_{"QUILLORY_PRINTER"};
    SavedVariable path_{"PATH"};
    std::string dir_;
};

// Every byte value, and enough of them to fill the buffer several times, with a line feed
// falling on the last place of a block.
std::string everyByteAndBlocks()
{
    std::string s;
    for (int b = 0; b < 256; ++b)
        s += static_cast<char>(b);
    // Byte 10 above takes two places in the buffer (CR LF), so 257 are used; with 3838 more the
    // next line feed's CR takes the last place of the first block and its LF opens the second.
    s += std::string(3838, 'x') + "\n";
    // Then a block filled to its last place just before a line feed: its CR opens the third.
    s += std::string(4095, 'y') + "\n";
    for (int i = 0; i < 3000; ++i)
        s += "\t\f\x80\xFF line " + std::to_string(i) + "\n";
    return s;
}

std::string withCrLf(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

struct BytesCase {
    const char* name;
    std::string sent;
    std::string received;
};

std::ostream& operator<<(std::ostream& os, const BytesCase& c) { return os << c.name; }

const BytesCase bytesCases[] = {
    {"LF becomes CR LF", "a\nb\n\n", "a\r\nb\r\n\r\n"},
    {"a CR given to the stream is sent as it is", "a\r\nb", "a\r\r\nb"},
    {"tab, form feed and high bytes pass", "\t\f\x80\xB3\xFF", "\t\f\x80\xB3\xFF"},
    {"nothing printed leaves an empty file", "", ""},
    {"every byte over several blocks", everyByteAndBlocks(), withCrLf(everyByteAndBlocks())},
};

class PrinterBytes : public PrinterTest, public ::testing::WithParamInterface<BytesCase> {};

TEST_P(PrinterBytes, ReachAFile)
{
    std::string out = dir_ + "/out.prn";
    // A file keeps what was printed before: each copy follows the last, as on paper.
    std::ofstream(out) << "earlier copy|";
    target(out);
    ASSERT_TRUE(print(GetParam().sent));
    EXPECT_EQ(visible(readAll(out)), visible("earlier copy|" + GetParam().received));
    EXPECT_EQ(handlerCalls, 0);
}

TEST_P(PrinterBytes, ReachACommandWithoutAShell)
{
    std::string out = dir_ + "/out.prn";
    // Several blanks between the words; a shell would also expand the quotes and the $.
    target("|dd   of=" + out + "   status=none");
    ASSERT_TRUE(print(GetParam().sent));
    // close() waits for dd, so the file is complete here.
    EXPECT_EQ(visible(readAll(out)), visible(GetParam().received));
}

INSTANTIATE_TEST_SUITE_P(Cases, PrinterBytes, ::testing::ValuesIn(bytesCases));

TEST_F(PrinterTest, CommandArgumentsAreNotSeenByAShell)
{
    std::string out = dir_ + "/$HOME*";
    target("|dd of=" + out + " status=none");
    ASSERT_TRUE(print("x"));
    EXPECT_EQ(readAll(out), "x");
}

TEST_F(PrinterTest, TargetsThatCannotBeOpened)
{
    for (const std::string& t : {dir_ + "/no/such/dir/out.prn", std::string("|/no/such/program"),
                                 std::string("|"), std::string("|   ")}) {
        target(t);
        platform::PrinterStream printer;
        EXPECT_FALSE(printer.open()) << t;
        EXPECT_FALSE(printer.isOpen()) << t;
    }
}

// A blocking open of a FIFO nobody reads would hang the program.
TEST_F(PrinterTest, FifoWithoutReaderFailsTheOpen)
{
    std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    target(fifo);
    platform::PrinterStream printer;
    EXPECT_FALSE(printer.open());
}

TEST_F(PrinterTest, WriteFaultGivenUpFailsTheStreamAndDropsLaterBytes)
{
    target("/dev/full");
    platform::PrinterStream printer;
    ASSERT_TRUE(printer.open());
    for (int i = 0; i < 4096; ++i)
        printer.put('a');
    EXPECT_EQ(handlerCalls, 0) << "a block is written only when it is full";
    printer.put('b');
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(lastMessage, "Printer write fault: No space left on device");
    EXPECT_TRUE(printer.failed());
    for (int i = 0; i < 10000; ++i)
        printer.put('c');
    EXPECT_EQ(handlerCalls, 1) << "a failed stream writes nothing more";
    printer.close();
    EXPECT_EQ(handlerCalls, 2) << "close makes one more attempt with the waiting block";
}

TEST_F(PrinterTest, RetryAsksAgainUntilGivenUp)
{
    target("/dev/full");
    handlerAnswers = {true, true, false};
    platform::PrinterStream printer;
    ASSERT_TRUE(printer.open());
    printer.put('\n');
    EXPECT_EQ(handlerCalls, 0);
    printer.close();
    EXPECT_EQ(handlerCalls, 3);
    EXPECT_TRUE(printer.failed());
}

TEST_F(PrinterTest, WithoutHandlerAFaultIsGivenUpAtOnce)
{
    platform::setCriticalErrorHandler(nullptr);
    target("/dev/full");
    platform::PrinterStream printer;
    ASSERT_TRUE(printer.open());
    for (int i = 0; i < 5000; ++i)
        printer.put('a');
    EXPECT_TRUE(printer.failed());
    printer.close();
}

// A command that ends without reading: the writes meet a broken pipe, which must come back
// as a fault (not kill the program), and SIGPIPE is as before once the stream is closed.
TEST_F(PrinterTest, CommandThatDiesIsAWriteFault)
{
    struct sigaction before {};
    sigaction(SIGPIPE, nullptr, &before);
    target("|true");
    platform::PrinterStream printer;
    ASSERT_TRUE(printer.open());
    for (int i = 0; i < 1 << 20 && !printer.failed(); ++i)
        printer.put('z');
    EXPECT_TRUE(printer.failed());
    EXPECT_EQ(lastMessage, "Printer write fault: Broken pipe");
    printer.close();
    struct sigaction after {};
    sigaction(SIGPIPE, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST_F(PrinterTest, ResolveTargetTakesTheSettingAsItStands)
{
    for (const char* value : {"/dev/usb/lp0", "|lp -d office", "out.prn"}) {
        target(value);
        EXPECT_EQ(platform::PrinterStream::resolveTarget(), value);
    }
}

// Without a setting: /dev/lp0, else lp on the PATH, else nothing. A setting of "LPT1" names
// the printer itself and falls back to the same choice; it is never a file name.
TEST_F(PrinterTest, ResolveTargetWithoutASetting)
{
    bool haveLp0 = fs::exists("/dev/lp0");
    std::string withLp = dir_ + "/bin", withoutLp = dir_ + "/empty";
    fs::create_directories(withLp);
    fs::create_directories(withoutLp);
    std::ofstream(withLp + "/lp") << "#!/bin/sh\n";
    std::ofstream(withoutLp + "/lp") << "not executable\n";
    chmod((withLp + "/lp").c_str(), 0755);
    chmod((withoutLp + "/lp").c_str(), 0644);

    struct Case {
        const char* setting;  // nullptr: unset
        std::string path;
        std::string expected;
    } cases[] = {
        {nullptr, withoutLp + ":" + withLp, haveLp0 ? "/dev/lp0" : "|lp"},
        {"", withLp, haveLp0 ? "/dev/lp0" : "|lp"},
        {"LPT1", withLp, haveLp0 ? "/dev/lp0" : "|lp"},
        {"lpt1:", "::" + withoutLp, haveLp0 ? "/dev/lp0" : ""},
        {nullptr, withoutLp, haveLp0 ? "/dev/lp0" : ""},
    };
    for (const Case& c : cases) {
        if (c.setting)
            target(c.setting);
        else
            unsetenv("QUILLORY_PRINTER");
        setenv("PATH", c.path.c_str(), 1);
        std::string got = platform::PrinterStream::resolveTarget();
        EXPECT_EQ(got, c.expected) << "setting " << (c.setting ? c.setting : "(unset)")
                                   << ", PATH " << c.path;
        EXPECT_NE(got, "LPT1");
    }
}

TEST_F(PrinterTest, NoPrinterAvailableOpensNothingAndMakesNoLpt1File)
{
    if (fs::exists("/dev/lp0"))
        GTEST_SKIP() << "this machine has /dev/lp0";
    std::string previous = fs::current_path();
    fs::current_path(dir_);
    target("LPT1");
    setenv("PATH", (dir_ + "/nothing-here").c_str(), 1);
    platform::PrinterStream printer;
    EXPECT_FALSE(printer.open());
    EXPECT_FALSE(fs::exists(dir_ + "/LPT1"));
    fs::current_path(previous);
}

}  // namespace

// A printer that stops taking data: a FIFO whose reader never reads. Its writes must come
// back as a fault after the time limit instead of blocking the program for ever.
namespace {

class BlockedPrinterTest : public PrinterTest {
protected:
    void SetUp() override
    {
        PrinterTest::SetUp();
        fifo_ = dir_ + "/fifo";
        ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
        // Open before the printer does, so that its open finds a reader; never read here.
        reader_ = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader_, 0);
        setenv("QUILLORY_PRINTER_TIMEOUT_MS", "50", 1);
        target(fifo_);
    }
    void TearDown() override
    {
        if (reader_ >= 0)
            ::close(reader_);
        PrinterTest::TearDown();
    }

    // What has reached the reader so far, without waiting.
    std::string available()
    {
        std::string got;
        char buf[65536];
        ssize_t n;
        while ((n = ::read(reader_, buf, sizeof buf)) > 0)
            got.append(buf, static_cast<std::size_t>(n));
        return got;
    }

    SavedVariable timeout_{"QUILLORY_PRINTER_TIMEOUT_MS"};
    std::string fifo_;
    int reader_ = -1;
};

std::string manyLines()
{
    std::string s;
    for (int i = 0; i < 20000; ++i)
        s += "line " + std::to_string(i) + "\n";
    return s;  // far more than a pipe holds
}

TEST_F(BlockedPrinterTest, TimedOutWriteIsAFaultThatCanBeRetriedAndGivenUp)
{
    handlerAnswers = {true, false};  // wait once more, then give up
    platform::PrinterStream printer;
    ASSERT_TRUE(printer.open());
    const std::string sent = manyLines();
    for (unsigned char c : sent) {
        printer.put(c);
        if (printer.failed())
            break;
    }
    EXPECT_TRUE(printer.failed());
    EXPECT_EQ(handlerCalls, 2);
    EXPECT_EQ(lastMessage, "Printer not responding: write timed out");
    printer.close();
    EXPECT_EQ(handlerCalls, 3) << "close makes one more attempt with the waiting block";
    // What got through is the start of the copy, nothing lost or doubled before the stop.
    std::string got = available();
    EXPECT_GT(got.size(), 0u);
    EXPECT_EQ(withCrLf(sent).compare(0, got.size(), got), 0);
}

// The handler is a plain function: the reader that it starts lives here.
int drainFd = -1;
std::string drained;
std::thread drainer;

bool startDrainingAndRetry(const char* message)
{
    lastMessage = message;
    if (handlerCalls++ == 0) {
        drainer = std::thread([] {
            int flags = ::fcntl(drainFd, F_GETFL);
            ::fcntl(drainFd, F_SETFL, flags & ~O_NONBLOCK);
            char buf[65536];
            ssize_t n;
            while ((n = ::read(drainFd, buf, sizeof buf)) > 0)
                drained.append(buf, static_cast<std::size_t>(n));
        });
    }
    return true;
}

TEST_F(BlockedPrinterTest, RetryOnceTheReaderIsBackLosesNothing)
{
    drainFd = reader_;
    drained.clear();
    platform::setCriticalErrorHandler(&startDrainingAndRetry);
    const std::string sent = manyLines();
    EXPECT_TRUE(print(sent));
    ASSERT_TRUE(drainer.joinable()) << "the write never timed out";
    drainer.join();  // the reader sees the end once close() has closed the FIFO
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(lastMessage, "Printer not responding: write timed out");
    EXPECT_EQ(drained.size(), withCrLf(sent).size());
    EXPECT_TRUE(drained == withCrLf(sent));
}

TEST_F(BlockedPrinterTest, WithoutHandlerATimedOutWriteIsGivenUpAtOnce)
{
    platform::setCriticalErrorHandler(nullptr);
    platform::PrinterStream printer;
    ASSERT_TRUE(printer.open());
    for (int i = 0; i < 1 << 20 && !printer.failed(); ++i)
        printer.put('q');
    EXPECT_TRUE(printer.failed());
    printer.close();
}

}  // namespace
