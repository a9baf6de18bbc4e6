#pragma once

namespace platform {

// Registers the operation that puts the terminal back as it was found. It is run once, by
// exitProgram, by a normal end, and by the fatal-signal and uncaught-exception handlers.
void setTerminalRestorer(void (*restore)());
void restoreTerminal();

// The one way a fatal error ends the program: the terminal is restored first.
[[noreturn]] void exitProgram(int status);

// Left undefined in the program. A fuzz target defines it to take over a fatal exit (it
// throws back to its own loop), so that one bad input does not end a run of millions; when
// it is defined and returns, exitProgram still ends the process.
[[gnu::weak]] void fatalExitHook(int status);

}  // namespace platform
