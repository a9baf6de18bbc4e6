// The options that answer without a terminal: run with standard input, output and error
// not terminals and TERM unset.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "program_fixture.h"

namespace e2e {
namespace {

struct PlainRun {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string out, err;
};

class CommandLineTest : public ProgramTest {
protected:
    // Runs the program in the test's directory with files for standard output and error,
    // today fixed to kToday unless env says otherwise.
    PlainRun run(std::vector<std::string> args, std::vector<std::string> env = {}) const
    {
        args.insert(args.begin(), QUILLORY_BINARY);
        const std::string outPath = path("stdout").string(), errPath = path("stderr").string();
        pid_t pid = fork();
        if (pid == 0) {
            int in = open("/dev/null", O_RDONLY);
            int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0)
                _exit(127);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            unsetenv("TERM");
            setenv("QUILLORY_TODAY", std::string(kToday).c_str(), 1);
            for (const std::string& e : env)
                putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        PlainRun r;
        int wstatus = 0;
        if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus))
            r.status = WEXITSTATUS(wstatus);
        r.out = readFile("stdout");
        r.err = readFile("stderr");
        return r;
    }
};

TEST_F(CommandLineTest, HelpAndVersionAnswerOnStandardOutputWithoutATerminal)
{
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        PlainRun r = run({option});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.rfind("Usage: quillory [CONFIGURATION-FILE]\n", 0), 0u) << r.out;
        for (const char* text :
             {"--check", "Alt-X", "F3", "Ctrl-L", "QUILLORY_PRINTER", "QUILLORY_CHARSET",
              "QUILLORY_TABS", "QUILLORY_IDLE_MINUTES", "QUILLORY_CURSOR", "NO_COLOR"})
            EXPECT_NE(r.out.find(text), std::string::npos) << text;
        // No screen was opened: no escape sequence at all.
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    }
    for (const char* option : {"--version", "-V"}) {
        SCOPED_TRACE(option);
        PlainRun r = run({option});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "quillory " QUILLORY_VERSION "\n");
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(CommandLineTest, CheckReportsWithoutATerminalAndSaysByItsStatus)
{
    writeFile("QXDATA.DAT",
              configRecord("A.TXT", "Here") + configRecord("B.TXT", "Old", "930101", "931231"));
    writeFile("A.TXT", "text\n");
    PlainRun r = run({"--check"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out,
              "QXDATA.DAT:1: \"A.TXT\" \"Here\" from 2026-12-01 to 2027-01-31: listed\n"
              "QXDATA.DAT:2: \"B.TXT\" \"Old\" from 1993-01-01 to 1993-12-31: expired\n"
              "QXDATA.DAT: today 2026-12-22: 1 listed, 1 expired, 0 not yet current; no error box, "
              "0 warnings\n");
    // Another day, another file: the one listed now cannot be opened.
    writeFile("OTHER.DAT", configRecord("B.TXT", "Old", "930101", "931231"));
    r = run({"--check", "OTHER.DAT"}, {"QUILLORY_TODAY=19930615"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("OTHER.DAT:1: warning: \"B.TXT\" cannot be opened"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("today 1993-06-15"), std::string::npos) << r.out;
    // A broken record: the error box in words.
    writeFile("BAD.DAT", "A.TXT,Here,X,000101,921231\n");
    r = run({"--check", "BAD.DAT"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("\"Error on field: code\", \"Line No: 1\""), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
}

TEST_F(CommandLineTest, CheckNamesTheSettingsItDidNotUnderstandAndKeepsTheirDefaults)
{
    // 29 February 2100 is no day (a year divisible by 100 but not by 400 is no leap year):
    // the system's date is taken instead.
    writeFile("QXDATA.DAT", configRecord("A.TXT", "Here", "000101", "921231"));
    writeFile("A.TXT", "text\n");
    PlainRun r = run({"--check"}, {"QUILLORY_TODAY=21000229", "QUILLORY_CHARSET=ebcdic"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string summary =
        "no error box, 0 warnings; QUILLORY_TODAY=21000229 is not understood: the system's date "
        "is used; QUILLORY_CHARSET=ebcdic is not understood: code page 437 is used\n";
    EXPECT_NE(r.out.find("listed\nQXDATA.DAT: today 20"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("today 2100"), std::string::npos) << r.out;
    ASSERT_GE(r.out.size(), summary.size());
    EXPECT_EQ(r.out.substr(r.out.size() - summary.size()), summary) << r.out;
    // A real leap day is taken.
    r = run({"--check"}, {"QUILLORY_TODAY=20000229"});
    EXPECT_NE(r.out.find("today 2000-02-29: 1 listed"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("not understood"), std::string::npos) << r.out;
}

TEST_F(CommandLineTest, CheckWithTwoFilesIsAUsageError)
{
    PlainRun r = run({"--check", "A.DAT", "B.DAT"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("quillory --help"), std::string::npos) << r.err;
}

TEST_F(CommandLineTest, AnOptionBesideAnotherArgumentIsIgnoredAsBefore)
{
    // Two arguments are ignored and the default configuration is read: without a terminal
    // that ends at once, with the terminal's message, not with help.
    PlainRun r = run({"--help", "extra"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.find("Usage:"), std::string::npos) << r.out;
}

TEST_F(CommandLineTest, HelpThatCannotBeWrittenFails)
{
    pid_t pid = fork();
    if (pid == 0) {
        int full = open("/dev/full", O_WRONLY);
        if (full < 0)
            _exit(3);
        dup2(full, 1);
        execl(QUILLORY_BINARY, QUILLORY_BINARY, "--help", static_cast<char*>(nullptr));
        _exit(127);
    }
    int wstatus = 0;
    ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 1);
}

}  // namespace
}  // namespace e2e
