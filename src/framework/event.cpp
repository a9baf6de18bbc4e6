/*
 * Writes an event as text, showing only the fields that its what code selects, so a key press
 * shows no mouse data, and gives the stream back its format flags.
 */
#include "framework/event.h"

#include <iomanip>

std::ostream& operator<<(std::ostream& os, const TEvent& e)
{
    std::ios::fmtflags f = os.flags();
    os << "TEvent{what=0x" << std::hex << e.what;
    if (e.what == evKeyDown)
        os << " key=0x" << std::setw(4) << std::setfill('0') << e.keyDown.keyCode;
    else if (e.what & evMouse)
        os << std::dec << " at=" << e.mouse.where << " buttons=" << int(e.mouse.buttons)
           << (e.mouse.doubleClick ? " double" : "");
    else if (e.what & evMessage)
        os << std::dec << " command=" << e.message.command;
    os << '}';
    os.flags(f);
    return os;
}
