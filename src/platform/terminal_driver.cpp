/*
 * Holds the process-wide driver pointer, null until set; ownership stays with the caller.
 */
#include "platform/terminal_driver.h"

namespace platform {

namespace {
TerminalDriver* current = nullptr;
}

TerminalDriver* terminal() { return current; }
void setTerminal(TerminalDriver* driver) { current = driver; }

}  // namespace platform
