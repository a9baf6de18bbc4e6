#pragma once
#include <string>
#include <vector>

#include "platform/clock.h"
#include "reader/reading_session.h"
#include "support/headless_app.h"
#include "support/scratch_dir.h"

// The whole program, as main runs it, on a headless terminal in a scratch directory with
// today fixed. Write the files, script the terminal, then run().
struct ProgramRun {
    explicit ProgramRun(int width = 80, int height = 25, int today = 20261222)
        : terminal(width, height)
    {
        platform::setToday(today);
    }
    ~ProgramRun() { platform::setToday(0); }

    platform::HeadlessDriver& driver() { return terminal.driver; }

    // Constructs the application with these arguments (after the program name), runs its
    // event loop and destroys it, as main does.
    void run(const std::vector<std::string>& args = {});

    ScratchDir dir;
    HeadlessTerminal terminal;
    ReadingSession session;  // as the last run's application left it
};

// A configuration line for one bulletin current from 2000 to 2092.
inline std::string currentRecord(const std::string& file, const std::string& title)
{
    return file + "," + title + ",R,000101,921231\n";
}
