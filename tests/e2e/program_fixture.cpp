/*
 * Starts the program under test in a pseudo-terminal and checks what its screen shows. A test
 * writes its configuration with configRecord, gets a running terminal from start, then alternates
 * sent keys with the screen checks. Those checks wait for a condition up to a time limit and
 * return a gtest result whose failure text carries the whole screen. endsRestored comes last,
 * since it waits for the process to exit.
 */
#include "program_fixture.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {

namespace fs = std::filesystem;

namespace {
// Every program these tests start compares each paint of part of its screen with a whole
// one and aborts at a difference, naming the cell on its terminal.
const bool paintsChecked = [] {
    PtyTerminal::commonEntry = "QUILLORY_CHECK_PAINTS=1";
    // ADD_FAILURE is not fatal, so the test goes on after an abort is reported. The message quotes
    // at most 200 bytes from the last "a paint of" in the output, or nothing more if there is
    // none.
    PtyTerminal::whenAborted = [](const std::string& output) {
        const std::size_t at = output.rfind("a paint of");
        ADD_FAILURE() << "the program aborted"
                      << (at == std::string::npos ? "" : ": " + output.substr(at, 200));
    };
    return true;
}();
}  // namespace

std::string configRecord(std::string_view file, std::string_view title, std::string_view from,
                         std::string_view to)
{
    std::string r;
    // Nothing is quoted or escaped, so a comma inside file or title would shift the fields after
    // it.
    r.append(file).append(",").append(title).append(",R,").append(from).append(",").append(to);
    return r + "\n";
}

ProgramRun programRun(const fs::path& dir, std::vector<std::string> args, PtyOptions options,
                      std::string_view today, std::string_view printerFile)
{
    // The program's path must come first, as argv[0]; the caller passes only the arguments after
    // it.
    args.insert(args.begin(), QUILLORY_BINARY);
    options.workDir = dir.string();
    // Prepended, so that the test's own entries replace them.
    options.env.insert(options.env.begin(), {"QUILLORY_TODAY=" + std::string(today),
                                             "QUILLORY_PRINTER=" + (dir / printerFile).string()});
    return {std::move(args), std::move(options)};
}

PtyTerminal ProgramTest::start(std::vector<std::string> args, PtyOptions options) const
{
    ProgramRun run = programRun(dir, std::move(args), std::move(options));
    return PtyTerminal(std::move(run.argv), std::move(run.options));
}

namespace {

// Cells that a UTF-8 text takes on screen: one for each character, none wider than one.
int cellCount(std::string_view text)
{
    // UTF-8 continuation bytes (10xxxxxx) are skipped: "╔═[■]═" is 14 bytes but counts as 6 cells.
    int n = 0;
    for (char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

std::string cellsAt(const PtyTerminal& t, const Expect& e)
{
    int len = cellCount(e.text);
    // Six cells at x = 75 on 80 columns would end at 81, so the placeholder comes back; it differs
    // from the wanted text and the check fails with a readable reason.
    if (e.x < 0 || e.y < 0 || e.y >= t.rows() || e.x + len > t.cols())
        return "(off screen)";
    return t.text(e.x, e.y, len);
}

::testing::AssertionResult failure(const PtyTerminal& t, const std::string& what)
{
    return ::testing::AssertionFailure() << what << "\nscreen:\n" << t.screen() << "\n";
}

}  // namespace

::testing::AssertionResult shows(PtyTerminal& t, std::string_view text, int timeoutMs)
{
    if (t.waitFor(text, timeoutMs))
        return ::testing::AssertionSuccess();
    return failure(t, "never showed \"" + std::string(text) + "\"");
}

::testing::AssertionResult showsAt(PtyTerminal& t, int x, int y, std::string_view text,
                                   int timeoutMs)
{
    return showsAll(t, {{x, y, std::string(text)}}, timeoutMs);
}

::testing::AssertionResult showsAll(PtyTerminal& t, const std::vector<Expect>& expected,
                                    int timeoutMs)
{
    auto holds = [&] {
        // All the texts must match in the same look at the screen, not one after another.
        return std::all_of(expected.begin(), expected.end(),
                           [&](const Expect& e) { return cellsAt(t, e) == e.text; });
    };
    if (t.waitFor(holds, timeoutMs))
        return ::testing::AssertionSuccess();
    std::string what;
    for (const Expect& e : expected) {
        std::string found = cellsAt(t, e);
        if (found != e.text)
            what += "at (" + std::to_string(e.x) + "," + std::to_string(e.y) + ") wanted \"" +
                    e.text + "\", found \"" + found + "\"\n";
    }
    return failure(t, what);
}

::testing::AssertionResult gone(PtyTerminal& t, std::string_view text, int timeoutMs)
{
    // This also succeeds if the text was never shown, so a caller should first wait for it to
    // appear.
    if (t.waitFor([&] { return !t.find(text); }, timeoutMs))
        return ::testing::AssertionSuccess();
    return failure(t, "\"" + std::string(text) + "\" still on screen");
}

::testing::AssertionResult endsRestored(PtyTerminal& t, int status, int timeoutMs)
{
    ProcessEnd end = t.waitExit(timeoutMs);
    std::ostringstream what;
    what << "wanted exit status " << status << " with the terminal restored; the program " << end
         << "; terminal: " << t.terminalState();
    if (!end.exitedWith(status) || !t.restored()) {
        std::string_view out = t.output();
        // Capping the tail at the output's size keeps the subtraction below from wrapping round
        // when fewer than 120 bytes were written.
        std::size_t tail = std::min<std::size_t>(out.size(), 120);
        what << "\nlast bytes written: " << visible(out.substr(out.size() - tail));
        return failure(t, what.str());
    }
    return ::testing::AssertionSuccess();
}

}  // namespace e2e
