#include "platform/terminal_setup.h"

#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string_view>

#include "platform/settings.h"
#include "platform/startup_notices.h"
#include "platform/terminfo_codes.h"

// Last: it defines every terminfo capability name (lines, columns, hangup, ...) as a macro.
#include <term.h>

namespace platform {

namespace {

// Button-event tracking with SGR reports; the decoder reads them.
constexpr char kMouseOn[] = "\x1b[?1002h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1002l\x1b[?1006l";

// Terminals that take xterm's sequences and send xterm's keys, whose entries ncurses-base
// lacks: the first part of the type's name, before any '-'.
constexpr std::string_view kXtermKin[] = {"alacritty", "contour", "foot",   "ghostty", "iterm2",
                                          "kitty",     "konsole", "mintty", "vte",     "wezterm"};

// The type as a notice may show it: printable ASCII, not too long.
std::string shownType(std::string_view name)
{
    std::string s;
    for (char c : name.substr(0, 40))
        s += c > 0x20 && c < 0x7F ? c : '?';
    return name.size() > 40 ? s + "..." : s;
}

}  // namespace

std::string_view fallbackTerminalType(std::string_view name)
{
    if (name.starts_with("xterm"))
        return "xterm-256color";
    const std::string_view first = name.substr(0, name.find('-'));
    for (std::string_view kin : kXtermKin)
        if (first == kin)
            return "xterm-256color";
    return "vt100";
}

bool loadTerminal(TerminalSetup& setup, std::string& error)
{
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        error = "standard input and output must be a terminal";
        return false;
    }
    // Only the character set matters here (UTF-8 or not, glyph widths): loading every other
    // category of the locale would cost a dozen file reads at each start.
    std::setlocale(LC_CTYPE, "");
    setup.unicode = std::string_view(nl_langinfo(CODESET)) == "UTF-8";

    const char* termEnv = std::getenv("TERM");
    if (!termEnv || !*termEnv) {
        error = "TERM is not set: name the terminal type, for example TERM=xterm-256color";
        return false;
    }
    const std::string termName = termEnv;
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) != 0) {
        // A client's terminal that the machine does not know, reaching it over the network,
        // gets its family's entry rather than no program at all.
        const std::string fallback(fallbackTerminalType(termName));
        if (status != 0 || setupterm(fallback.c_str(), STDOUT_FILENO, &status) != 0) {
            error = status == -1 ? "no terminfo database was found"
                                 : "terminal type \"" + termName +
                                       "\" is not known to terminfo or cannot be used";
            return false;
        }
        addStartupNotice("Terminal type " + shownType(termName) +
                         " is not known here: " + fallback + " is used");
    }
    if (!hasCapability(cursor_address)) {
        del_curterm(cur_term);
        error = "terminal type \"" + termName + "\" cannot position the cursor";
        return false;
    }

    const char* noColor = std::getenv("NO_COLOR");
    if (!(noColor && *noColor) && hasCapability(set_a_foreground) &&
        hasCapability(set_a_background)) {
        if (max_colors >= 16)
            setup.colours = ColourDepth::Sixteen;
        else if (max_colors >= 8)
            setup.colours = ColourDepth::Eight;
    }
    setup.escapeDelayMs = settings().escapeDelayMs;

    setup.cursorOn = capability(cursor_normal);
    setup.cursorOff = capability(cursor_invisible);
    setup.keypadOn = capability(keypad_xmit);
    if (hasCapability(acs_chars) && hasCapability(enter_alt_charset_mode))
        setup.acsc = acs_chars;
    // The line-drawing set is the second one (G1) on some entries: enable_acs designates it.
    setup.enter = capability(enter_ca_mode) + capability(ena_acs) + setup.keypadOn +
                  capability(meta_on) + setup.cursorOff + kMouseOn;
    setup.leave = std::string(kMouseOff) + capability(exit_attribute_mode) +
                  capability(exit_alt_charset_mode) + setup.cursorOn;
    // On a terminal without an alternate screen (the Linux console, a VT100) the program's
    // last screen would stay after it ends: it is cleared, the cursor home.
    setup.clearOnLeaving = !hasCapability(enter_ca_mode) || !*enter_ca_mode;
    if (hasCapability(set_lr_margin) || hasCapability(set_left_margin_parm))
        setup.marginsQuery = "\x1b[?69$p";
    // Not every terminal that answers to an entry with REP repeats (some that take an xterm
    // entry drop it, tmux for any character beyond ASCII, and a row of box lines or desktop
    // pattern would shrink to one character): it is used only where the terminal shows that
    // it repeats a character such as those repeated, a line-drawing one where the terminal
    // takes UTF-8. The screen is cleared before anything is drawn.
    if (hasCapability(repeat_char) &&
        capability(tiparm(repeat_char, 'x', 5)) == std::string("x\x1b[4b") &&
        hasCapability(cursor_address))
        setup.repeatQuery = capability(tiparm(cursor_address, 1, 0)) +
                            (setup.unicode ? "\xe2\x94\x80" : "x") + "\x1b[2b\x1b[6n";
    if (setup.clearOnLeaving)
        setup.leaveScreen = capability(clear_screen);
    setup.leaveScreen += capability(exit_ca_mode) + capability(keypad_local);
    return true;
}

std::string TerminalSetup::leaveFor(int rows) const
{
    // The screen writer leaves its last scrolling region set: the whole screen is given back.
    const std::string region = hasCapability(change_scroll_region) && rows > 0
                                   ? capability(tiparm(change_scroll_region, 0, rows - 1))
                                   : "";
    if (clearOnLeaving)
        return leave + region + leaveScreen;
    return leave + region + capability(tiparm(cursor_address, rows > 0 ? rows - 1 : 0, 0)) +
           leaveScreen;
}

void enterProgramModes()
{
    termios modes{};
    if (::tcgetattr(STDIN_FILENO, &modes) != 0)
        return;
    modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP);
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    modes.c_cflag = (modes.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
}

}  // namespace platform
