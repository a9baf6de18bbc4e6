#pragma once
// The built program run in a pseudo-terminal, in a directory of its own that holds the
// configuration, the header message file and the bulletins of one test.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "pty_terminal.h"
#include "support/scratch_dir.h"
#include "support/visible_bytes.h"

namespace e2e {

// Every run is fixed to this day, so that the tests' date windows mean the same on any day.
inline constexpr std::string_view kToday = "20261222";

// One configuration record, current on kToday unless other dates are given.
std::string configRecord(std::string_view file, std::string_view title,
                         std::string_view from = "261201", std::string_view to = "270131");

// The command line and pseudo-terminal options that start the built program in `dir` with
// these arguments. Today is `today` and the printer is the file `printerFile` there, so that
// no test can reach a real printer; options.env may change either.
struct ProgramRun {
    std::vector<std::string> argv;
    PtyOptions options;
};
ProgramRun programRun(const std::filesystem::path& dir, std::vector<std::string> args,
                      PtyOptions options, std::string_view today = kToday,
                      std::string_view printerFile = "printer.out");

class ProgramTest : public ::testing::Test {
protected:
    std::filesystem::path path(const std::string& name) const { return dir / name; }
    void writeFile(const std::string& name, std::string_view bytes) const
    {
        scratch.write(name, std::string(bytes));
    }
    std::string readFile(const std::string& name) const { return scratch.read(name); }

    // Starts the program in the directory with these arguments. Today is kToday and the
    // printer is the file "printer.out" there, so that no test can reach a real printer;
    // options.env may change either.
    PtyTerminal start(std::vector<std::string> args = {}, PtyOptions options = {}) const;

    ScratchDir scratch;
    std::filesystem::path dir = scratch.path();
};

// Waits until the text shows anywhere on screen; the failure shows the screen.
::testing::AssertionResult shows(PtyTerminal& t, std::string_view text, int timeoutMs = 5000);
// Waits until the cells from (x, y) on read exactly this text.
::testing::AssertionResult showsAt(PtyTerminal& t, int x, int y, std::string_view text,
                                   int timeoutMs = 5000);
// Text expected at a place: the cells from (x, y) on.
struct Expect {
    int x, y;
    std::string text;
};
// Waits until every one of them holds, so that a screen still being painted is not judged;
// the failure names each that does not.
::testing::AssertionResult showsAll(PtyTerminal& t, const std::vector<Expect>& expected,
                                    int timeoutMs = 5000);
// Waits until the text is gone from the screen.
::testing::AssertionResult gone(PtyTerminal& t, std::string_view text, int timeoutMs = 5000);
// Waits for the program to end with this status and the terminal restored; the failure
// also shows the last bytes that the program wrote.
::testing::AssertionResult endsRestored(PtyTerminal& t, int status, int timeoutMs = 5000);

}  // namespace e2e
