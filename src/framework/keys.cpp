/*
 * Turns a hot-key character or a WordStar control key into the key code that views compare with;
 * neither function keeps state.
 */
#include "framework/keys.h"

#include <cctype>

std::uint16_t getAltCode(char c)
{
    if (c == 0)
        return 0;
    return bk::altKey(static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c))));
}

std::uint16_t ctrlToArrow(std::uint16_t keyCode)
{
    struct Map {
        std::uint16_t from, to;
    };
    static constexpr Map table[] = {
        {kbCtrlS, kbLeft}, {kbCtrlD, kbRight}, {kbCtrlE, kbUp},  {kbCtrlX, kbDown},
        {kbCtrlA, kbHome}, {kbCtrlF, kbEnd},   {kbCtrlG, kbDel}, {kbCtrlV, kbIns},
        {kbCtrlR, kbPgUp}, {kbCtrlC, kbPgDn},
    };
    // Only the character matters: the same control character can come with other scan codes.
    std::uint8_t c = keyCode & 0xFF;
    // Zero marks keys without a character, such as the cursor keys, and 0x20 up is printable;
    // these pass unchanged.
    if (c == 0 || c >= 0x20)
        return keyCode;
    for (const Map& m : table)
        if ((m.from & 0xFF) == c)
            return m.to;
    return keyCode;
}
