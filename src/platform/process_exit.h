#pragma once

namespace platform {

// Registers the operation that puts the terminal back as it was found. It is run once, by
// exitProgram, by a normal end, and by the fatal-signal and uncaught-exception handlers.
void setTerminalRestorer(void (*restore)());
void restoreTerminal();

// The one way a fatal error ends the program: the terminal is restored first.
[[noreturn]] void exitProgram(int status);

}  // namespace platform
