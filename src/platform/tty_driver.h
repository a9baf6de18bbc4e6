#pragma once
#include <memory>
#include <string>

#include "platform/terminal_driver.h"

namespace platform {

// Opens the real terminal (standard input and output must be a terminal that terminfo knows).
// On failure returns null and puts a one-line reason into `error`; the terminal is left as it was.
[[nodiscard]] std::unique_ptr<TerminalDriver> openTtyTerminal(std::string& error);

}  // namespace platform
