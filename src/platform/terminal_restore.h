#pragma once

namespace platform {

// Installs the handlers that put the terminal back on every way out: SIGINT, SIGTERM, SIGHUP,
// SIGQUIT and the crash signals (restore, then the signal's own default action), SIGTSTP and
// SIGCONT (leave and re-enter the screen), and uncaught exceptions; and registers the normal
// restore (endwin) with setTerminalRestorer. Called by the ncurses driver just before the
// terminal library starts, so that the library installs no SIGTSTP handler of its own.
void installTerminalGuards();

// On a terminal without an alternate screen (the Linux console, a VT100), the program's last
// screen would stay after it ends: from this call on, every way out also clears the screen
// and puts the cursor home. Called once the terminal library has started.
void clearScreenOnLeavingIfNoAlternateScreen();

// Set by the SIGCONT handler; the driver clears it after it has re-entered the screen.
bool takeResumedFlag();

}  // namespace platform
