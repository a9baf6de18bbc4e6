#pragma once
// Key codes as the PC BIOS gives them (scan code << 8 | character).
#include "platform/bios_keys.h"
#include <cstdint>

namespace bk = platform::bios;

// clang-format off
constexpr std::uint16_t kbEsc = bk::Esc, kbBack = bk::Back, kbTab = bk::Tab,
    kbShiftTab = bk::ShiftTab, kbEnter = bk::Enter, kbCtrlEnter = bk::CtrlEnter,
    kbSpace = bk::Space;
constexpr std::uint16_t kbF1 = bk::F1, kbF2 = bk::F2, kbF3 = bk::F3, kbF4 = bk::F4,
    kbF5 = bk::F5, kbF6 = bk::F6, kbF7 = bk::F7, kbF8 = bk::F8, kbF9 = bk::F9,
    kbF10 = bk::F10, kbF11 = bk::F11, kbF12 = bk::F12;
constexpr std::uint16_t kbHome = bk::Home, kbUp = bk::Up, kbPgUp = bk::PgUp,
    kbLeft = bk::Left, kbRight = bk::Right, kbEnd = bk::End, kbDown = bk::Down,
    kbPgDn = bk::PgDn, kbIns = bk::Ins, kbDel = bk::Del;
constexpr std::uint16_t kbCtrlLeft = bk::CtrlLeft, kbCtrlRight = bk::CtrlRight,
    kbCtrlEnd = bk::CtrlEnd, kbCtrlPgDn = bk::CtrlPgDn, kbCtrlHome = bk::CtrlHome,
    kbCtrlPgUp = bk::CtrlPgUp;
constexpr std::uint16_t kbAltQ = bk::AltQ, kbAltW = bk::AltW, kbAltE = bk::AltE,
    kbAltR = bk::AltR, kbAltT = bk::AltT, kbAltY = bk::AltY, kbAltU = bk::AltU,
    kbAltI = bk::AltI, kbAltO = bk::AltO, kbAltP = bk::AltP, kbAltA = bk::AltA,
    kbAltS = bk::AltS, kbAltD = bk::AltD, kbAltF = bk::AltF, kbAltG = bk::AltG,
    kbAltH = bk::AltH, kbAltJ = bk::AltJ, kbAltK = bk::AltK, kbAltL = bk::AltL,
    kbAltZ = bk::AltZ, kbAltX = bk::AltX, kbAltC = bk::AltC, kbAltV = bk::AltV,
    kbAltB = bk::AltB, kbAltN = bk::AltN, kbAltM = bk::AltM;
constexpr std::uint16_t kbCtrlA = bk::ctrlKey('a'), kbCtrlC = bk::ctrlKey('c'),
    kbCtrlD = bk::ctrlKey('d'), kbCtrlE = bk::ctrlKey('e'), kbCtrlF = bk::ctrlKey('f'),
    kbCtrlG = bk::ctrlKey('g'), kbCtrlR = bk::ctrlKey('r'), kbCtrlS = bk::ctrlKey('s'),
    kbCtrlV = bk::ctrlKey('v'), kbCtrlX = bk::ctrlKey('x');
// clang-format on

// The Alt-key code of a hot-key character (0 when there is none).
std::uint16_t getAltCode(char c);
// WordStar control keys as cursor keys: ^S ^D ^E ^X ^A ^F ^G ^V ^R ^C.
std::uint16_t ctrlToArrow(std::uint16_t keyCode);
