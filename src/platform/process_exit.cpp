#include "platform/process_exit.h"

#include <atomic>
#include <cstdlib>

namespace platform {

namespace {
std::atomic<void (*)()> restorer{nullptr};
}

void setTerminalRestorer(void (*restore)()) { restorer.store(restore); }

void restoreTerminal()
{
    // exchange makes the restore run once, whichever way out comes first.
    if (auto fn = restorer.exchange(nullptr))
        fn();
}

void exitProgram(int status)
{
    restoreTerminal();
    std::exit(status);
}

}  // namespace platform
