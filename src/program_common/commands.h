#pragma once
#include <cstdint>

#include "framework/commands.h"

// The program's own commands, besides the framework's cmQuit, cmHelp, cmOK, cmCancel,
// cmDefault and cmListItemSelected.
constexpr std::uint16_t cmAbout = 100;
constexpr std::uint16_t cmBulletinMenu = 104;
constexpr std::uint16_t cmPrint = 105;
