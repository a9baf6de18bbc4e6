#pragma once
// PC BIOS keyboard codes: scan code in the high byte, character in the low byte. The terminal
// driver decodes what a terminal sends into these; the framework names them kb...
#include <cstdint>

namespace platform::bios {

// clang-format off
constexpr std::uint16_t Esc = 0x011B, Back = 0x0E08, Tab = 0x0F09, ShiftTab = 0x0F00,
    Enter = 0x1C0D, CtrlEnter = 0x1C0A, Space = 0x3920;
constexpr std::uint16_t F1 = 0x3B00, F2 = 0x3C00, F3 = 0x3D00, F4 = 0x3E00, F5 = 0x3F00,
    F6 = 0x4000, F7 = 0x4100, F8 = 0x4200, F9 = 0x4300, F10 = 0x4400, F11 = 0x8500,
    F12 = 0x8600;
constexpr std::uint16_t ShiftF1 = 0x5400, CtrlF1 = 0x5E00, AltF1 = 0x6800;  // + (n - 1) * 0x100 up to F10
constexpr std::uint16_t Home = 0x4700, Up = 0x4800, PgUp = 0x4900, Left = 0x4B00,
    Right = 0x4D00, End = 0x4F00, Down = 0x5000, PgDn = 0x5100, Ins = 0x5200, Del = 0x5300;
constexpr std::uint16_t CtrlLeft = 0x7300, CtrlRight = 0x7400, CtrlEnd = 0x7500,
    CtrlPgDn = 0x7600, CtrlHome = 0x7700, CtrlPgUp = 0x8400, CtrlUp = 0x8D00,
    CtrlDown = 0x9100, ShiftIns = 0x0500, ShiftDel = 0x0700, CtrlIns = 0x0400,
    CtrlDel = 0x0600;
constexpr std::uint16_t AltQ = 0x1000, AltW = 0x1100, AltE = 0x1200, AltR = 0x1300,
    AltT = 0x1400, AltY = 0x1500, AltU = 0x1600, AltI = 0x1700, AltO = 0x1800, AltP = 0x1900,
    AltA = 0x1E00, AltS = 0x1F00, AltD = 0x2000, AltF = 0x2100, AltG = 0x2200, AltH = 0x2300,
    AltJ = 0x2400, AltK = 0x2500, AltL = 0x2600, AltZ = 0x2C00, AltX = 0x2D00, AltC = 0x2E00,
    AltV = 0x2F00, AltB = 0x3000, AltN = 0x3100, AltM = 0x3200;
constexpr std::uint16_t Alt1 = 0x7800;  // Alt2 .. Alt9 follow; Alt0 = 0x8100
constexpr std::uint16_t Alt0 = 0x8100;
// clang-format on

// The scan code of the key that types the ASCII character c on a US keyboard (0 when none).
constexpr std::uint8_t scanCodeOf(unsigned char c)
{
    constexpr const unsigned char row1[] = "qwertyuiop";  // scan codes 0x10 ..
    constexpr const unsigned char row2[] = "asdfghjkl";   // 0x1E ..
    constexpr const unsigned char row3[] = "zxcvbnm";     // 0x2C ..
    if (c >= 'A' && c <= 'Z')
        c = static_cast<unsigned char>(c - 'A' + 'a');
    for (int i = 0; row1[i]; ++i)
        if (row1[i] == c)
            return static_cast<std::uint8_t>(0x10 + i);
    for (int i = 0; row2[i]; ++i)
        if (row2[i] == c)
            return static_cast<std::uint8_t>(0x1E + i);
    for (int i = 0; row3[i]; ++i)
        if (row3[i] == c)
            return static_cast<std::uint8_t>(0x2C + i);
    if (c >= '1' && c <= '9')
        return static_cast<std::uint8_t>(0x02 + (c - '1'));
    // clang-format off
    switch (c) {
    case '0': case ')': return 0x0B;
    case '!': return 0x02; case '@': return 0x03; case '#': return 0x04; case '$': return 0x05;
    case '%': return 0x06; case '^': return 0x07; case '&': return 0x08; case '*': return 0x09;
    case '(': return 0x0A;
    case '-': case '_': return 0x0C;
    case '=': case '+': return 0x0D;
    case '[': case '{': return 0x1A;
    case ']': case '}': return 0x1B;
    case ';': case ':': return 0x27;
    case '\'': case '"': return 0x28;
    case '`': case '~': return 0x29;
    case '\\': case '|': return 0x2B;
    case ',': case '<': return 0x33;
    case '.': case '>': return 0x34;
    case '/': case '?': return 0x35;
    case ' ': return 0x39;
    default: return 0;
    }
    // clang-format on
}

// A printable character key: its scan code and the character.
constexpr std::uint16_t charKey(unsigned char c)
{
    return static_cast<std::uint16_t>(scanCodeOf(c) << 8 | c);
}
// Alt with a letter or digit: the scan code alone (Alt-digits have codes of their own).
constexpr std::uint16_t altKey(unsigned char c)
{
    if (c >= '1' && c <= '9')
        return static_cast<std::uint16_t>(Alt1 + (c - '1') * 0x100);
    if (c == '0')
        return Alt0;
    return static_cast<std::uint16_t>(scanCodeOf(c) << 8);
}
// Ctrl with a letter: the letter's scan code and the control character 1 .. 26.
constexpr std::uint16_t ctrlKey(unsigned char letter)
{
    if (letter >= 'A' && letter <= 'Z')
        letter = static_cast<unsigned char>(letter - 'A' + 'a');
    return static_cast<std::uint16_t>(scanCodeOf(letter) << 8 | (letter - 'a' + 1));
}

}  // namespace platform::bios
