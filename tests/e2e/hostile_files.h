#pragma once
// Helpers for the terminal tests that hand Quillory hostile files and faults: a scratch
// directory with the files, the program started in it, and the checks that every such run
// shares (the terminal's modes and title left alone, no data byte reaching it raw).

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "pty_terminal.h"
#include "support/scratch_dir.h"
#include "support/visible_bytes.h"

namespace e2e::hostile {

namespace fs = std::filesystem;

// The date every run sees: the records written by entry() are current on it.
inline constexpr std::string_view todayDate = "20260101";
inline const std::string today = "QUILLORY_TODAY=" + std::string(todayDate);

// One configuration record current on today's date (20000101 to 20921231).
inline std::string entry(const std::string& fileName, const std::string& title)
{
    return configRecord(fileName, title, "000101", "921231");
}

// A directory of its own, removed afterwards.
using Scratch = ScratchDir;

// Quillory in a pty of its own in the scratch directory, printing to the file PRINTER.OUT
// there unless the environment given says otherwise.
inline std::unique_ptr<PtyTerminal> startQuillory(const Scratch& scratch,
                                                  std::vector<std::string> env = {},
                                                  std::vector<std::string> args = {}, int cols = 80,
                                                  int rows = 25)
{
    PtyOptions options;
    options.cols = cols;
    options.rows = rows;
    options.env = std::move(env);
    ProgramRun run =
        programRun(scratch.path(), std::move(args), std::move(options), todayDate, "PRINTER.OUT");
    return std::make_unique<PtyTerminal>(std::move(run.argv), std::move(run.options));
}

// While the program runs: its own modes are still in force (nothing from a file switched
// the alternate screen or the mouse reports off) and the title was never touched.
inline void expectModesHeld(const PtyTerminal& t)
{
    EXPECT_TRUE(t.alternateScreen()) << t.terminalState();
    EXPECT_EQ(t.mouseMode(), MouseMode::Drag) << t.terminalState();
    EXPECT_FALSE(t.titleSet()) << "title set to \"" << visible(t.title()) << "\"";
}

// None of these byte strings ever reached the terminal.
inline void expectNeverWritten(const PtyTerminal& t, const std::vector<std::string>& raw)
{
    for (const std::string& s : raw)
        EXPECT_EQ(t.output().find(s), std::string::npos)
            << "the program wrote \"" << visible(s) << "\" to the terminal";
}

// Alt-X from any level ends the run normally with the terminal given back.
inline void quitNormally(PtyTerminal& t)
{
    t.send(key::alt('x'));
    ProcessEnd end = t.waitExit();
    EXPECT_TRUE(end.exitedWith(0)) << end << "\n" << t.screen();
    EXPECT_TRUE(t.restored()) << t.terminalState();
    EXPECT_FALSE(t.titleSet()) << "title set to \"" << visible(t.title()) << "\"";
}

// An error box is closed with Enter, and the program ends with status 1.
inline void closeFatalBox(PtyTerminal& t)
{
    t.send(key::Enter);
    ProcessEnd end = t.waitExit();
    EXPECT_TRUE(end.exitedWith(1)) << end << "\n" << t.screen();
    EXPECT_TRUE(t.restored()) << t.terminalState();
    EXPECT_FALSE(t.titleSet()) << "title set to \"" << visible(t.title()) << "\"";
}

// The program answers a key: F10 shows the About box over whatever is open, Esc closes it.
inline void expectAnswersKeys(PtyTerminal& t)
{
    t.send(key::F10);
    ASSERT_TRUE(t.waitFor("About Quillory")) << t.screen();
    t.send(key::Esc);
    ASSERT_TRUE(t.waitFor([&] { return !t.find("About Quillory"); })) << t.screen();
    t.waitStable();
}

// The text of the display window's row i (0 for the first line shown), its 76 columns.
inline std::string windowRow(const PtyTerminal& t, int i) { return t.text(1, 4 + i, 76); }

// The utf-8 text padded with blanks to `cells` cells (one code point a cell).
inline std::string padCells(std::string s, int cells)
{
    int n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    if (n < cells)
        s.append(static_cast<std::size_t>(cells - n), ' ');
    return s;
}

}  // namespace e2e::hostile
