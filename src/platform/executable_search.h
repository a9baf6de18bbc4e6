#pragma once

namespace platform {

// True when a regular, executable file of this name stands in a directory of PATH
// (/usr/bin:/bin when PATH is unset). Empty entries, which would mean the current
// directory, are skipped.
bool executableOnPath(const char* name);

}  // namespace platform
