#pragma once

#include <string>

namespace platform {

// The path of the first regular, executable file of this name in the directories of
// `dirs` (a PATH value), or an empty string. A name that holds a slash is taken as a path
// of its own. Empty entries, which would mean the current directory, are skipped.
[[nodiscard]] std::string findExecutable(const std::string& name, const std::string& dirs);

// True when such a file stands in a directory of PATH (/usr/bin:/bin when PATH is unset).
[[nodiscard]] bool executableOnPath(const char* name);

}  // namespace platform
