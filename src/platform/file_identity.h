#pragma once
#include <sys/types.h>

namespace platform {

// Which file an open file or a path is: two names are the same file when both match,
// whatever links lead to it.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

}  // namespace platform
