#pragma once
// What the program takes from its environment, read once at start (fromEnvironment) and
// handed to the platform functions that need it. Tests build a value of their own instead
// of changing the environment. A new setting is one field here and one line in
// fromEnvironment().

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_decoding.h"

namespace platform {

struct Settings {
    // QUILLORY_PRINTER: where "LPT1" goes (a path, or "|command args"); empty for the
    // machine's printer.
    std::string printer;
    // The printer device tried when the setting is empty; not read from the environment.
    std::string printerDevice = "/dev/lp0";
    // QUILLORY_PRINTER_TIMEOUT_MS: how long a write to the printer may make no progress
    // before it counts as a fault.
    int printerTimeoutMs = 10000;
    // PATH: where printer commands and the spooler `lp` are looked for.
    std::string searchPath = "/usr/bin:/bin";
    // QUILLORY_TODAY: a fixed date YYYYMMDD; 0 takes the system clock's.
    std::int32_t today = 0;
    // ESCDELAY: how long after ESC the rest of a key's sequence may take, in milliseconds.
    // Short, so that Esc answers at once: a terminal sends a key's bytes together.
    int escapeDelayMs = 25;
    // QUILLORY_CHARSET: the character set of bulletins, of the configuration's titles and
    // file names, and of the banner lines.
    Charset charset = Charset::Cp437;
    // QUILLORY_TABS: a tab shows as blanks to the next multiple of this many columns (1..16);
    // 0 shows it as one cell with its CP437 glyph.
    int tabs = 0;
    // QUILLORY_IDLE_MINUTES: after this long without a key or a mouse report the program ends
    // as on Alt-X; 0 never. QUILLORY_IDLE_MS, for tests, gives it in milliseconds instead.
    std::int64_t idleMs = 0;
    // QUILLORY_CURSOR=focus: the terminal's cursor stands on what has the focus; otherwise
    // it shows only in an input field.
    bool cursorOnFocus = false;
    // QUILLORY_CHECK_PAINTS, any value but the empty one: for the terminal tests, every paint
    // of part of the screen is compared with a whole one, and a difference stops the program.
    bool checkPaints = false;
    // What fromEnvironment did not understand, one text a variable, in ASCII:
    // "QUILLORY_TABS=99 is not understood: a tab shows as one glyph".
    std::vector<std::string> notUnderstood;

    // The defaults above, with each variable that is set and well formed in their place.
    static Settings fromEnvironment();
};

// The settings of this run: main sets them once from the environment; until then (and in
// tests that set nothing) they are the defaults.
const Settings& settings();
void setSettings(const Settings& s);

}  // namespace platform
