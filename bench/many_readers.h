#pragma once
// Many readers on one machine: N programs, each in a pseudo-terminal of its own with the
// bulletin open, then left idle. What they hold together (PSS) and what they cost while idle.

#include <ostream>
#include <string>
#include <vector>

namespace bench {

struct ReadersResult {
    std::string program;
    int readers = 0;
    bool ok = false;
    std::string error;
    double pssKb = 0;      // all readers together (smaps_rollup Pss)
    double privateKb = 0;  // per reader (Private_Clean + Private_Dirty)
    double rssKb = 0;      // per reader
    double idleCpuMs = 0;  // per reader, over the idle time
    int idleSeconds = 0;
};

// Quillory opens the one bulletin of textConfig with Enter; less opens the file.
std::vector<ReadersResult> runManyReaders(const std::string& workDir, const std::string& quillory,
                                          int readers, int idleSeconds);
void printReaders(std::ostream& out, const std::vector<ReadersResult>& results);

}  // namespace bench
