#include "platform/terminfo_codes.h"

#include <charconv>

// Last: it defines every terminfo capability name (lines, columns, hangup, ...) as a macro.
#include <term.h>

namespace platform {

// Padding marks ("$<5>", "$<2*/>") asked for delays that terminals have not needed for
// decades; they are taken out rather than sent as NUL bytes.
std::string capability(const char* s)
{
    std::string out;
    if (!hasCapability(s))
        return out;
    for (const char* p = s; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* q = p + 2;
            while ((*q >= '0' && *q <= '9') || *q == '.' || *q == '*' || *q == '/')
                ++q;
            if (*q == '>' && q > p + 2) {
                p = q;
                continue;
            }
        }
        out.push_back(*p);
    }
    return out;
}

std::string csi(std::initializer_list<int> numbers, char final)
{
    char buf[40] = "\x1b[";
    char* p = buf + 2;
    char* const end = buf + sizeof buf - 1;
    for (const int n : numbers) {
        if (p != buf + 2)
            *p++ = ';';
        p = std::to_chars(p, end, n).ptr;
    }
    *p++ = final;
    return {buf, p};
}

void terminfoCodes(TerminalCodes& c, ColourDepth colours,
                   const std::array<std::string, 256>& glyphs,
                   const std::array<bool, 256>& glyphAlt)
{
    // Where the entry has the ANSI form of a capability (nearly all do), it is formatted here:
    // the writer weighs many moves per update, and each terminfo expansion is a small
    // interpreter run and a printf.
    auto isAnsi2 = [&](const char* cap, char final) {
        return cap && capability(tiparm(cap, 0, 0)) == csi({1, 1}, final) &&
               capability(tiparm(cap, 11, 22)) == csi({12, 23}, final);
    };
    if (isAnsi2(cursor_address, 'H'))
        c.moveTo = [](int row, int col) { return csi({row + 1, col + 1}, 'H'); };
    else
        c.moveTo = [](int row, int col) { return capability(tiparm(cursor_address, row, col)); };
    if (column_address && capability(tiparm(column_address, 22)) == csi({23}, 'G'))
        c.moveToColumn = [](int col) { return csi({col + 1}, 'G'); };
    else if (column_address)
        c.moveToColumn = [](int col) { return capability(tiparm(column_address, col)); };

    // Relative moves and scrolls with one count, in the ANSI form where the entry has it: a
    // count of 1 is then left out, as the form allows.
    auto counted = [&](const char* cap, char final) -> std::function<std::string(int)> {
        if (!hasCapability(cap))
            return {};
        if (capability(tiparm(cap, 5)) == csi({5}, final))
            return [final](int n) { return n == 1 ? csi({}, final) : csi({n}, final); };
        return [cap](int n) { return capability(tiparm(cap, n)); };
    };
    c.cursorUp = counted(parm_up_cursor, 'A');
    c.cursorDown = counted(parm_down_cursor, 'B');
    c.cursorRight = counted(parm_right_cursor, 'C');
    c.cursorLeft = capability(cursor_left);
    // A line feed moves down a row as it stands: the program's modes keep it from becoming CR LF.
    if (capability(cursor_down) == "\n")
        c.cursorDownOne.assign(1, '\n');  // not = "\n": GCC 12 warns falsely (-Wrestrict) at -O3
    c.carriageReturn = capability(carriage_return);

    if (change_scroll_region && scroll_forward && scroll_reverse) {
        if (isAnsi2(change_scroll_region, 'r'))
            c.scrollRegion = [](int top, int bottom) { return csi({top + 1, bottom + 1}, 'r'); };
        else
            c.scrollRegion = [](int top, int bottom) {
                return capability(tiparm(change_scroll_region, top, bottom));
            };
        c.scrollForward = capability(scroll_forward);
        c.scrollReverse = capability(scroll_reverse);
        c.scrollUp = counted(parm_index, 'S');
        c.scrollDown = counted(parm_rindex, 'T');
    }
    if (erase_chars && capability(tiparm(erase_chars, 12)) == csi({12}, 'X'))
        c.eraseChars = [](int count) { return csi({count}, 'X'); };
    else if (erase_chars)
        c.eraseChars = [](int count) { return capability(tiparm(erase_chars, count)); };
    // The repeat capability (REP) waits for the terminal to show that it repeats (see
    // TerminalSetup::repeatQuery): terminals that answer to an xterm entry without being xterm
    // may drop it.
    const std::string reset = capability(exit_attribute_mode);
    c.resetStyle = reset + (orig_pair ? capability(orig_pair) : "");
    c.clearScreen = capability(clear_screen);
    // The colour strings are worked out once per colour, not once per attribute.
    const bool setColours = set_a_foreground && set_a_background;
    for (int n = 0; setColours && n < 16; ++n) {
        c.fgCodes[static_cast<std::size_t>(n)] = capability(tiparm(set_a_foreground, n));
        c.bgCodes[static_cast<std::size_t>(n)] = capability(tiparm(set_a_background, n));
    }
    c.attrReset = reset;
    c.flagCodes = {capability(enter_bold_mode), capability(enter_reverse_mode)};
    for (int i = 0; i < 256; ++i) {
        const TerminalStyle t = terminalStyle(static_cast<std::uint8_t>(i), colours);
        TerminalCodes::Style& st = c.styles[static_cast<std::size_t>(i)];
        st.flags = static_cast<std::uint8_t>((t.bold ? 1 : 0) | (t.reverse ? 2 : 0));
        if (t.fg >= 0 && t.fg < 16 && t.bg >= 0 && t.bg < 16 && setColours) {
            st.fgColour = static_cast<std::int8_t>(t.fg);
            st.bgColour = static_cast<std::int8_t>(t.bg);
        }
    }
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        c.glyphs[i] = glyphs[i];
    c.glyphAlt = glyphAlt;
    c.altOn = capability(enter_alt_charset_mode);
    c.altOff = capability(exit_alt_charset_mode);
    c.avoidLastCell = auto_right_margin && !eat_newline_glitch;
    c.backColorErase = back_color_erase;
}

}  // namespace platform
