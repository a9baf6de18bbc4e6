#pragma once
// Setting the terminal up for the program and what puts it back: the terminfo entry, the
// input modes and the control strings of entering and leaving.

#include <string>
#include <string_view>

#include "platform/colour_map.h"

namespace platform {

struct TerminalSetup {
    bool unicode = false;  // the locale is UTF-8
    ColourDepth colours = ColourDepth::Mono;
    std::string enter;  // alternate screen, keypad and mouse reports on, cursor hidden
    // The reverse: mouse reports off, attributes reset, the cursor shown; then (leaveScreen)
    // the normal screen and keypad. leaveFor puts the cursor on the last row between them,
    // unless the screen is cleared on leaving.
    std::string leave, leaveScreen;
    bool clearOnLeaving = false;
    std::string leaveFor(int rows) const;
    std::string keypadOn;  // sent again after a suspend
    std::string cursorOn, cursorOff;
    std::string acsc;  // the line-drawing set, empty when the terminal has none
    // Asks whether the terminal has left and right margins (DEC mode 69); empty where its
    // entry names none, so that no other terminal is sent a query it may not read.
    std::string marginsQuery;
    // Where the entry has REP in its ANSI form: a character written three times (once and
    // repeated twice) on the second row, then a request for the cursor's place, whose
    // answer's column shows whether the terminal repeated it (a line-drawing character where
    // the terminal takes UTF-8, else an ASCII one). Empty otherwise.
    std::string repeatQuery;
    int escapeDelayMs = 25;  // ESCDELAY
};

// Loads the terminfo entry of $TERM for standard output (both standard input and output must
// be terminals). A type that terminfo lacks is replaced by its family's entry
// (fallbackTerminalType), which a start-up notice names. On failure returns false with a
// one-line reason; nothing has been sent.
bool loadTerminal(TerminalSetup& setup, std::string& error);

// The entry taken for a terminal type that this machine's terminfo lacks (a client's over
// SSH, such as xterm-kitty or foot): xterm-256color for xterm's kin, else vt100.
std::string_view fallbackTerminalType(std::string_view name);

// Puts the terminal's input into the program's modes: keys one by one, unechoed, CR kept as
// CR, Ctrl-S/Q/V/O as keys. ISIG stays, so that Ctrl-C and Ctrl-Z still send their signals.
// On output a line feed stays a line feed (the screen writer moves down a row with it).
void enterProgramModes();

}  // namespace platform
