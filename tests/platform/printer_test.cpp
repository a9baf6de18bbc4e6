#include "platform/printer.h"

#include <gtest/gtest.h>

#include "support/scratch_dir.h"
#include "support/visible_bytes.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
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

class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        handlerCalls = 0;
        handlerAnswers.clear();
        lastMessage.clear();
        platform::setCriticalErrorHandler(&recordingHandler);
    }
    void TearDown() override { platform::setCriticalErrorHandler(nullptr); }

    void target(const std::string& value) { settings_.printer = value; }

    // Prints the bytes through a fresh stream, waiting for a command to end, and returns
    // whether it opened.
    bool print(const std::string& bytes) const
    {
        platform::PrinterStream printer;
        if (!printer.open(settings_).empty())
            return false;
        for (unsigned char c : bytes)
            printer.put(c);
        printer.close();
        EXPECT_TRUE(printer.waitCommand(-1)) << "the command did not end";
        return true;
    }

    // A shell script in the scratch folder, for commands that misbehave on purpose.
    std::string script(const std::string& name, const std::string& body) const
    {
        const std::string path = scratch_.write(name, "#!/bin/sh\n" + body + "\n");
        chmod(path.c_str(), 0755);
        return path;
    }

    platform::Settings settings_;
    ScratchDir scratch_;
    const std::string dir_ = scratch_.path();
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
    // A file keeps what was printed before: each copy follows the last, as on paper.
    const std::string out = scratch_.write("out.prn", "earlier copy|");
    target(out);
    ASSERT_TRUE(print(GetParam().sent));
    EXPECT_EQ(visible(fileBytes(out)), visible("earlier copy|" + GetParam().received));
    EXPECT_EQ(handlerCalls, 0);
}

TEST_P(PrinterBytes, ReachACommandWithoutAShell)
{
    std::string out = dir_ + "/out.prn";
    // Several blanks between the words; a shell would also expand the quotes and the $.
    target("|dd   of=" + out + "   status=none");
    ASSERT_TRUE(print(GetParam().sent));
    // print() waits for dd, so the file is complete here.
    EXPECT_EQ(visible(fileBytes(out)), visible(GetParam().received));
}

INSTANTIATE_TEST_SUITE_P(Cases, PrinterBytes, ::testing::ValuesIn(bytesCases));

TEST_F(PrinterTest, CommandArgumentsAreNotSeenByAShell)
{
    std::string out = dir_ + "/$HOME*";
    target("|dd of=" + out + " status=none");
    ASSERT_TRUE(print("x"));
    EXPECT_EQ(fileBytes(out), "x");
}

// Quoted words reach the command as one argument each, unexpanded.
TEST_F(PrinterTest, QuotedWordsAreOneArgumentEach)
{
    const std::string out = dir_ + "/copy $HOME.txt";
    target("|sh -c \"cat > '" + out + "'\"");
    ASSERT_TRUE(print("a\n"));
    EXPECT_EQ(fileBytes(out), "a\r\n");

    const std::string args = dir_ + "/args";
    target("|" + script("args", "printf '[%s]' \"$@\" > " + args + "; cat > /dev/null") +
           " -t \"Staff notice\" 'it''s' a\\ b \"\" $HOME");
    ASSERT_TRUE(print("x"));
    EXPECT_EQ(fileBytes(args), "[-t][Staff notice][its][a b][][$HOME]");
}

// A job for the spooler lp is named after the bulletin, as one argument that nothing expands,
// unless the command gives a title of its own; other commands are left as written.
TEST_F(PrinterTest, SpoolerJobsAreNamedAfterTheTitle)
{
    fs::create_directories(dir_ + "/bin");
    const std::string args = dir_ + "/args";
    const std::string record = "printf '[%s]' \"$@\" > " + args + "; cat > /dev/null";
    const std::string lp = script("bin/lp", record);
    script("bin/lpr", record);
    settings_.searchPath = dir_ + "/bin";
    settings_.printerDevice = dir_ + "/no-lp0";
    struct Case {
        std::string setting;
        std::string title;
        std::string args;
    } cases[] = {
        {"", "Staff car park", "[-t][Staff car park]"},  // the default spooler
        {"|lp -d office", "Staff car park", "[-t][Staff car park][-d][office]"},
        {"|" + lp + " -d office", "Staff car park", "[-t][Staff car park][-d][office]"},
        {"|lp -t 'Front desk'", "Staff car park", "[-t][Front desk]"},
        {"|lp -tDesk -d office", "Staff car park", "[-tDesk][-d][office]"},
        {"|lp", "", "[]"},  // no title: printf shows its one empty word
        {"|lp", "Price: $5 * 'two' `x` ; rm -rf ~", "[-t][Price: $5 * 'two' `x` ; rm -rf ~]"},
        {"|lpr -P office", "Staff car park", "[-P][office]"},
        {"|lp-wrapper", "Staff car park", "cannot start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting + " titled " + c.title);
        fs::remove(args);
        target(c.setting);
        platform::PrinterStream printer;
        const std::string problem = printer.open(settings_, nullptr, c.title);
        if (c.args == "cannot start") {
            EXPECT_NE(problem.find("Cannot start printer command lp-wrapper"), std::string::npos)
                << problem;
            continue;
        }
        ASSERT_EQ(problem, "");
        printer.put('x');
        printer.close();
        ASSERT_TRUE(printer.waitCommand(-1));
        EXPECT_EQ(fileBytes(args), c.args);
    }
}

// Every way the open can fail is told to the user with the reason; nothing is opened then.
TEST_F(PrinterTest, TargetsThatCannotBeOpenedSayWhy)
{
    const std::string fifo = dir_ + "/fifo";  // a FIFO nobody reads: a blocking open would hang
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(dir_ + "/folder");
    const std::string empty = dir_ + "/empty";
    fs::create_directories(empty);
    struct Case {
        std::string setting;
        std::string message;
    } cases[] = {
        {dir_ + "/no/such/dir/out.prn",
         "Cannot open printer " + dir_ + "/no/such/dir/out.prn: No such file or directory"},
        {fifo, "Cannot open printer " + fifo + ": no program is reading it"},
        {dir_ + "/folder", "Cannot open printer " + dir_ + "/folder: Is a directory"},
        {"|/no/such/program",
         "Cannot start printer command /no/such/program: No such file or directory"},
        {"|no-such-program -x",
         "Cannot start printer command no-such-program -x: No such file or directory"},
        {"|lp -t \"Staff notice", "Cannot start printer command lp -t \"Staff notice: a quote "
                                  "is not closed"},
        {"|", "No printer command after |: set QUILLORY_PRINTER"},
        {"|   ", "No printer command after |: set QUILLORY_PRINTER"},
        // No setting, no device and no spooler.
        {"", "No printer: set QUILLORY_PRINTER"},
        {"LPT1", "No printer: set QUILLORY_PRINTER"},
    };
    settings_.printerDevice = dir_ + "/lp0";
    settings_.searchPath = empty;
    for (const Case& c : cases) {
        target(c.setting);
        platform::PrinterStream printer;
        EXPECT_EQ(printer.open(settings_), c.message) << c.setting;
        EXPECT_FALSE(printer.isOpen()) << c.setting;
    }
    EXPECT_FALSE(fs::exists(dir_ + "/LPT1")) << "no LPT1 file is ever made";
}

TEST_F(PrinterTest, WriteFaultGivenUpFailsTheStreamAndDropsLaterBytes)
{
    target("/dev/full");
    platform::PrinterStream printer;
    ASSERT_TRUE(printer.open(settings_).empty());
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
    EXPECT_EQ(handlerCalls, 1) << "a copy given up at the fault sends nothing more on close";
}

TEST_F(PrinterTest, RetryAsksAgainUntilGivenUp)
{
    target("/dev/full");
    handlerAnswers = {true, true, false};
    platform::PrinterStream printer;
    ASSERT_TRUE(printer.open(settings_).empty());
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
    ASSERT_TRUE(printer.open(settings_).empty());
    for (int i = 0; i < 5000; ++i)
        printer.put('a');
    EXPECT_TRUE(printer.failed());
    printer.close();
    EXPECT_EQ(handlerCalls, 0);
}

TEST_F(PrinterTest, ResolveTargetTakesTheSettingAsItStands)
{
    for (const char* value : {"/dev/usb/lp0", "|lp -d office", "out.prn"}) {
        target(value);
        EXPECT_EQ(platform::PrinterStream::resolveTarget(settings_), value);
    }
}

// Only LPT1 itself names the printer: a name that merely looks like it is a file.
TEST_F(PrinterTest, NamesThatOnlyBeginLikeTheDeviceAreFiles)
{
    for (const char* name : {"lpt1.prn", "LPT", "LPT1.TXT", "LPT1::", "LPT12", "xlpt1", "LPT2"}) {
        const std::string path = dir_ + "/" + name;
        target(path);
        EXPECT_EQ(platform::PrinterStream::resolveTarget(settings_), path);
        ASSERT_TRUE(print("x")) << name;
        EXPECT_EQ(fileBytes(path), "x") << name;
    }
}

// The choice order: the setting, else the printer device when it exists, else `lp` on the
// search path, else nothing. A setting of "LPT1" names the printer itself and falls back to
// the same choice; it is never a file name.
TEST_F(PrinterTest, ChoiceOrderSettingThenDeviceThenSpooler)
{
    const std::string device = scratch_.write("lp0", ""), missing = dir_ + "/no-lp0";
    std::string withLp = dir_ + "/bin", withoutLp = dir_ + "/empty";
    fs::create_directories(withLp);
    fs::create_directories(withoutLp);
    scratch_.write("bin/lp", "#!/bin/sh\n");
    scratch_.write("empty/lp", "not executable\n");
    chmod((withLp + "/lp").c_str(), 0755);
    chmod((withoutLp + "/lp").c_str(), 0644);

    struct Case {
        const char* setting;
        const std::string& device;
        std::string searchPath;
        std::string expected;
    } cases[] = {
        {"out.prn", device, withLp, "out.prn"},
        {"|cat", missing, withLp, "|cat"},
        {"", device, withLp, device},
        {"LPT1", device, withLp, device},
        {"", missing, withoutLp + ":" + withLp, "|lp"},
        {"lpt1:", missing, withLp, "|lp"},
        {"", missing, "::" + withoutLp, ""},
        {"", missing, "", ""},
    };
    for (const Case& c : cases) {
        settings_.printer = c.setting;
        settings_.printerDevice = c.device;
        settings_.searchPath = c.searchPath;
        std::string got = platform::PrinterStream::resolveTarget(settings_);
        EXPECT_EQ(got, c.expected) << "setting \"" << c.setting << "\", device " << c.device
                                   << ", search path " << c.searchPath;
    }
}

// The settings' search path is where a command is found, not the program's PATH.
TEST_F(PrinterTest, CommandsAreFoundOnTheSettingsSearchPath)
{
    fs::create_directories(dir_ + "/bin");
    const std::string out = dir_ + "/out.prn";
    script("bin/myprint", "cat > " + out);
    settings_.searchPath = dir_ + "/bin";
    target("|myprint");
    ASSERT_TRUE(print("a\n"));
    EXPECT_EQ(fileBytes(out), "a\r\n");
    settings_.searchPath = "/usr/bin:/bin";
    platform::PrinterStream printer;
    EXPECT_EQ(printer.open(settings_),
              "Cannot start printer command myprint: No such file or directory");
}

// What a command made of its job is told once it has ended: a status other than 0, a signal,
// or input it stopped reading. A broken pipe is not offered for retry: the command is gone.
TEST_F(PrinterTest, CommandThatFailsIsReportedWithItsStatus)
{
    struct sigaction before {};
    sigaction(SIGPIPE, nullptr, &before);
    struct Case {
        std::string command;
        std::size_t bytes;
        std::string fault;
    } cases[] = {
        {"|" + script("ok", "cat >/dev/null"), 100000, ""},
        {"|false", 0, "Printer command false failed: exit status 1"},
        {"|" + script("refuses", "cat >/dev/null; exit 3"), 10,
         "Printer command " + dir_ + "/refuses failed: exit status 3"},
        {"|" + script("killed", "kill -TERM $$"), 0,
         "Printer command " + dir_ + "/killed failed: killed by signal 15 (Terminated)"},
        {"|true", 1 << 20, "Printer command true failed: it did not read the whole copy"},
        {"|false", 1 << 20, "Printer command false failed: exit status 1"},
        // The last line with text on its standard error says why, its controls as blanks.
        {"|" +
             script("lp", "cat >/dev/null; echo 'lp: first' >&2; "
                          "printf '  lp: The printer or class does not exist.  \\n\\n \\n' >&2;"
                          "exit 1") +
             " -d nosuch",
         10,
         "Printer command " + dir_ +
             "/lp failed: exit status 1: lp: The printer or class does "
             "not exist."},
        {"|lp -d nosuch", 10,
         "Printer command lp failed: exit status 1: lp: The printer or class does not exist."},
        {"|" + script("escapes", "printf 'bad\\033[2J\\tend' >&2; exit 2"), 0,
         "Printer command " + dir_ + "/escapes failed: exit status 2: bad [2J end"},
        {"|" + script("chatty", "cat >/dev/null; echo 'all is well' >&2"), 10, ""},
    };
    settings_.searchPath = dir_ + ":" + settings_.searchPath;
    for (const Case& c : cases) {
        handlerCalls = 0;
        target(c.command);
        platform::PrinterStream printer;
        ASSERT_EQ(printer.open(settings_), "") << c.command;
        for (std::size_t i = 0; i < c.bytes && !printer.failed(); ++i)
            printer.put('z');
        printer.close();
        EXPECT_TRUE(printer.waitCommand(-1));
        EXPECT_EQ(printer.commandFault(), c.fault) << c.command;
        EXPECT_EQ(printer.commandStoppedReading(), c.bytes == 1u << 20) << c.command;
        EXPECT_EQ(handlerCalls, 0) << c.command;
    }
    struct sigaction after {};
    sigaction(SIGPIPE, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler)
        << "SIGPIPE is as before once the stream is closed";
}

// A command may write without end to its standard error, before, while or after it reads
// its input: it is read as it comes (the copy and the wait for the end go on), and only its
// end is held, so that the message still names its last line.
TEST_F(PrinterTest, ACommandsStandardErrorIsHeldOnlyAsFarAsTheMessageUsesIt)
{
    const std::string noise = "yes 'lp: noise' | head -c 50000000 >&2";
    const std::string longLine = "head -c 50000000 /dev/zero | tr '\\0' x >&2; echo >&2";
    struct Case {
        const char* name;
        std::string body;
        std::string said;
    } cases[] = {
        {"before its input", noise + "; echo 'lp: final line' >&2; cat >/dev/null; exit 1",
         "lp: final line"},
        {"after its input", "cat >/dev/null; " + longLine + "; echo 'lp: final line' >&2; exit 1",
         "lp: final line"},
        {"a last line without its end",
         "cat >/dev/null; " + noise + "; printf 'lp: cut' >&2; exit 1", "lp: cut"},
        {"one line longer than what is held", "cat >/dev/null; " + longLine + "; exit 1",
         std::string(platform::CommandErrors::kept - 1, 'x')},
    };
    for (const Case& c : cases) {
        target("|" + script("noisy", c.body));
        platform::PrinterStream printer;
        ASSERT_EQ(printer.open(settings_), "") << c.name;
        // More than the input's pipe holds, so that a copy waiting on it must read the errors.
        const std::string copy(1 << 20, 'z');
        printer.write(reinterpret_cast<const unsigned char*>(copy.data()), copy.size());
        printer.close();
        ASSERT_TRUE(printer.waitCommand(-1)) << c.name;
        EXPECT_EQ(printer.commandFault(),
                  "Printer command " + dir_ + "/noisy failed: exit status 1: " + c.said)
            << c.name;
        EXPECT_LE(printer.heldErrorBytes(), platform::CommandErrors::kept) << c.name;
    }
}

// The children of this process, as /proc lists them (a zombie is listed until reaped).
std::vector<pid_t> children()
{
    std::vector<pid_t> out;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream in(task.path() / "children");
        pid_t pid;
        while (in >> pid)
            out.push_back(pid);
    }
    return out;
}

// A command that does not end is not waited for: close() and abandonCommand() return at
// once, and once it ends by itself it is reaped, not left as a zombie.
TEST_F(PrinterTest, AbandonedCommandIsReapedWhenItEnds)
{
    const std::string gate = dir_ + "/gate";
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    // It ends when the test opens the gate for writing and closes it again.
    target("|" + script("waits", "read line < " + gate));
    const std::vector<pid_t> before = children();
    {
        platform::PrinterStream printer;
        ASSERT_EQ(printer.open(settings_), "");
        printer.put('x');
        printer.close();
        EXPECT_FALSE(printer.waitCommand(0)) << "the command is still running";
        printer.abandonCommand();
        EXPECT_TRUE(printer.waitCommand(0)) << "nothing left to wait for";
        EXPECT_EQ(printer.commandFault(), "") << "a cancelled job reports nothing";
    }
    ASSERT_EQ(children().size(), before.size() + 1);
    int fd = ::open(gate.c_str(), O_WRONLY | O_CLOEXEC);  // the script holds the read end
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The script ends now; what stays a child of this process after that is a zombie.
    bool reaped = false;
    for (int i = 0; i < 500 && !reaped; ++i) {
        reaped = children().size() == before.size();
        if (!reaped)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(reaped) << "the ended command stays a zombie";
}

// Runs the function in a child process as the user "nobody" (when this one is root, as in
// containers, where no file's mode would stop it) and returns what it returned.
std::string asUnprivileged(const std::function<std::string()>& fn)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "pipe failed";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        std::string result = fn();
        ssize_t ignored = ::write(fds[1], result.data(), result.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string result;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        result.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? result : "the child failed";
}

// A command that writes without end to its standard error is read while it is waited for;
// left running after a cancel, it is held back once its pipe is full (it sleeps in its
// write) instead of growing the program's memory, and its pipe is closed when it ends.
TEST_F(PrinterTest, AnAbandonedCommandThatWritesWithoutEndWaitsOnItsPipe)
{
    target("|" + script("runaway", "cat >/dev/null; exec yes 'lp: still here' >&2"));
    const auto openFds = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    const auto fdsBefore = openFds();
    const std::vector<pid_t> before = children();
    {
        platform::PrinterStream printer;
        ASSERT_EQ(printer.open(settings_), "");
        printer.put('x');
        printer.close();
        // Reading what it writes, as fast as it writes, still comes back to the caller.
        EXPECT_FALSE(printer.waitCommand(100));
        EXPECT_LE(printer.heldErrorBytes(), platform::CommandErrors::kept);
        printer.abandonCommand();
    }
    std::vector<pid_t> now = children();
    ASSERT_EQ(now.size(), before.size() + 1);
    pid_t runaway = 0;
    for (pid_t pid : now)
        if (std::find(before.begin(), before.end(), pid) == before.end())
            runaway = pid;
    const std::string proc = "/proc/" + std::to_string(runaway);
    // Its state, the third field of its stat line: 'S' once it waits in its write.
    auto state = [&] {
        std::ifstream in(proc + "/stat");
        std::string line;
        std::getline(in, line);
        const std::size_t close = line.rfind(')');
        return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
    };
    bool waits = false;
    for (int i = 0; i < 500 && !waits; ++i) {
        waits = state() == 'S' && fs::read_symlink(proc + "/fd/2").string().starts_with("pipe:");
        if (!waits)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(waits) << "the command never waits on its standard error";
    ::kill(runaway, SIGKILL);
    bool reaped = false;
    for (int i = 0; i < 500 && !reaped; ++i) {
        reaped = children().size() == before.size() && openFds() == fdsBefore;
        if (!reaped)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(reaped) << "the ended command or its pipe is left behind";
}

// A printer device the user may not write to (not in the group `lp`): the spooler takes the
// job when there is one; else the fault is told. A setting that names such a file is not
// second-guessed.
TEST_F(PrinterTest, DeviceWithoutPermissionFallsBackToTheSpooler)
{
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    const std::string device = scratch_.write("lp0", "");
    chmod(device.c_str(), 0600);
    fs::create_directories(dir_ + "/spool");
    fs::create_directories(dir_ + "/bin");
    fs::permissions(dir_ + "/spool", fs::perms::all);
    const std::string spooled = dir_ + "/spool/job";
    script("bin/lp", "cat > " + spooled);
    settings_.printerDevice = device;

    struct Case {
        std::string setting;
        std::string searchPath;
        std::string result;  // the open's message, then what the spooler got
    } cases[] = {
        {"", dir_ + "/bin", "|job\r\n"},
        {"", dir_ + "/spool", "Cannot open printer " + device + ": Permission denied|"},
        {device, dir_ + "/bin", "Cannot open printer " + device + ": Permission denied|"},
    };
    for (const Case& c : cases) {
        fs::remove(spooled);
        settings_.printer = c.setting;
        settings_.searchPath = c.searchPath;
        const platform::Settings s = settings_;
        std::string got = asUnprivileged([&s] {
            platform::PrinterStream printer;
            std::string message = printer.open(s);
            printer.put('j');
            printer.put('o');
            printer.put('b');
            printer.put('\n');
            printer.close();
            EXPECT_TRUE(printer.waitCommand(-1)) << "the command did not end";
            return message + "|";
        });
        EXPECT_EQ(got + fileBytes(spooled), c.result)
            << "setting \"" << c.setting << "\", search path " << c.searchPath;
        EXPECT_EQ(fileBytes(device), "") << "the device was written";
    }
}

// A target that is the very file being printed, by its own name or a link, would grow for
// ever: it is refused and left untouched.
TEST_F(PrinterTest, TheSourceItselfIsRefusedAndLeftAlone)
{
    const std::string source = scratch_.write("B.TXT", "bulletin\n"), other = dir_ + "/other.prn";
    ASSERT_EQ(::link(source.c_str(), (dir_ + "/hard").c_str()), 0);
    ASSERT_EQ(::symlink(source.c_str(), (dir_ + "/soft").c_str()), 0);
    struct stat st {};
    ASSERT_EQ(::stat(source.c_str(), &st), 0);
    const platform::FileIdentity id{st.st_dev, st.st_ino};
    for (const std::string& t : {source, dir_ + "/hard", dir_ + "/soft", dir_ + "/./B.TXT"}) {
        target(t);
        platform::PrinterStream printer;
        EXPECT_EQ(printer.open(settings_, &id), "Cannot print a file onto itself: " + t);
        EXPECT_FALSE(printer.isOpen());
    }
    struct stat after {};
    ASSERT_EQ(::stat(source.c_str(), &after), 0);
    EXPECT_EQ(fileBytes(source), "bulletin\n");
    EXPECT_EQ(after.st_mtim.tv_nsec, st.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, st.st_mtim.tv_sec);
    target(other);
    platform::PrinterStream printer;
    EXPECT_EQ(printer.open(settings_, &id), "") << "another file is a printer as before";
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
        settings_.printerTimeoutMs = 50;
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
    ASSERT_TRUE(printer.open(settings_).empty());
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
    EXPECT_EQ(handlerCalls, 2) << "a copy given up at the fault sends nothing more on close";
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

// The wait check is asked while a write waits; once it says so the copy is cancelled at once,
// long before the time limit, and close() makes no further attempt.
TEST_F(BlockedPrinterTest, WaitCheckCancelsAWaitingWrite)
{
    settings_.printerTimeoutMs = 600000;
    int checks = 0;
    platform::PrinterStream printer;
    ASSERT_TRUE(printer.open(settings_).empty());
    printer.setWaitCheck([&checks] { return ++checks == 3; });
    const std::string sent = manyLines();
    printer.write(reinterpret_cast<const unsigned char*>(sent.data()), sent.size());
    EXPECT_TRUE(printer.cancelled());
    EXPECT_TRUE(printer.failed());
    EXPECT_EQ(checks, 3);
    printer.close();
    EXPECT_EQ(checks, 3) << "close waited on the printer again";
    EXPECT_EQ(handlerCalls, 0) << "a cancelled copy is not a fault";
}

TEST_F(BlockedPrinterTest, WithoutHandlerATimedOutWriteIsGivenUpAtOnce)
{
    platform::setCriticalErrorHandler(nullptr);
    platform::PrinterStream printer;
    ASSERT_TRUE(printer.open(settings_).empty());
    for (int i = 0; i < 1 << 20 && !printer.failed(); ++i)
        printer.put('q');
    EXPECT_TRUE(printer.failed());
    printer.close();
}

// A device that reports writable and then blocks the write, as the parallel-port driver does:
// here a terminal whose other side nobody reads. The write itself must end at the limit.
TEST_F(PrinterTest, DeviceThatPollsWritableButBlocksTimesOut)
{
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string device = ::ptsname(master);
    settings_.printerTimeoutMs = 50;
    target(device);
    platform::PrinterStream printer;
    ASSERT_EQ(printer.open(settings_), "");
    const std::string text = manyLines() + manyLines();
    bool alwaysWritable = true;
    int probe = ::open(device.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    for (std::size_t at = 0; at < text.size() && !printer.failed(); at += 1000) {
        pollfd p{probe, POLLOUT, 0};
        alwaysWritable = alwaysWritable && ::poll(&p, 1, 0) == 1;
        printer.write(reinterpret_cast<const unsigned char*>(text.data()) + at,
                      std::min<std::size_t>(1000, text.size() - at));
    }
    EXPECT_TRUE(printer.failed());
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(lastMessage, "Printer not responding: write timed out");
    EXPECT_TRUE(alwaysWritable)
        << "the device stopped polling writable: this case is not the one it claims to be";
    printer.close();
    EXPECT_EQ(handlerCalls, 1) << "a copy given up at the fault sends nothing more on close";
    ::close(probe);
    ::close(master);
}

}  // namespace
