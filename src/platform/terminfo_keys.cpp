#include "platform/terminfo_keys.h"

#include <cstdint>

#include "platform/bios_keys.h"
#include "platform/input_decoder.h"
#include "platform/terminfo_codes.h"

// Last: it defines every terminfo capability name (lines, columns, hangup, ...) as a macro.
#include <term.h>

namespace platform {

namespace {

namespace b = bios;

struct KeyCapability {
    const char* name;
    std::uint16_t key;
};
// clang-format off
const KeyCapability kKeyCapabilities[] = {
    {"kcuu1", b::Up}, {"kcud1", b::Down}, {"kcub1", b::Left}, {"kcuf1", b::Right},
    {"khome", b::Home}, {"kend", b::End}, {"kpp", b::PgUp}, {"knp", b::PgDn},
    {"kich1", b::Ins}, {"kdch1", b::Del},
    // The keypad's corners, as some entries name them.
    {"ka1", b::Home}, {"ka3", b::PgUp}, {"kc1", b::End}, {"kc3", b::PgDn},
    {"kent", b::Enter}, {"kcbt", b::ShiftTab},
    // Shifted cursor keys: the BIOS gives them the plain codes (the shift state is apart).
    {"kLFT", b::Left}, {"kRIT", b::Right}, {"kri", b::Up}, {"kind", b::Down},
    {"kHOM", b::Home}, {"kEND", b::End}, {"kPRV", b::PgUp}, {"kNXT", b::PgDn},
    {"kIC", b::ShiftIns}, {"kDC", b::ShiftDel},
    {"kf1", b::F1}, {"kf2", b::F2}, {"kf3", b::F3}, {"kf4", b::F4}, {"kf5", b::F5},
    {"kf6", b::F6}, {"kf7", b::F7}, {"kf8", b::F8}, {"kf9", b::F9}, {"kf10", b::F10},
    {"kf11", b::F11}, {"kf12", b::F12},
    // Extended names (xterm's "Ctrl held" forms, modifier 5); not every entry has them.
    {"kLFT5", b::CtrlLeft}, {"kRIT5", b::CtrlRight}, {"kUP5", b::CtrlUp},
    {"kDN5", b::CtrlDown}, {"kHOM5", b::CtrlHome}, {"kEND5", b::CtrlEnd},
    {"kPRV5", b::CtrlPgUp}, {"kNXT5", b::CtrlPgDn}, {"kIC5", b::CtrlIns},
    {"kDC5", b::CtrlDel},
};
// clang-format on

}  // namespace

void mapTerminfoKeys(InputDecoder& decoder)
{
    for (const KeyCapability& k : kKeyCapabilities) {
        const char* s = tigetstr(k.name);
        if (hasCapability(s))
            decoder.mapKeyString(s, k.key);
    }
}

}  // namespace platform
