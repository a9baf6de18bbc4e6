/*
 * Walks a colon-separated directory list in order and returns the first regular file of the wanted
 * name that the process may execute. executableOnPath() asks Settings::fromEnvironment() for the
 * list on each call.
 */
#include "platform/executable_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/settings.h"

namespace platform {

namespace {
bool isExecutableFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}
}  // namespace

std::string findExecutable(const std::string& name, const std::string& dirs)
{
    if (name.empty())
        return "";
    if (name.find('/') != std::string::npos)
        return isExecutableFile(name) ? name : "";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty()) {
            std::string candidate = dir + "/" + name;
            if (isExecutableFile(candidate))
                return candidate;
        }
        // After the last entry end is dirs.size(), so start passes it and the loop stops: for
        // "/a:/b" start goes 0, 3, 6.
        start = end + 1;
    }
    return "";
}

bool executableOnPath(const char* name)
{
    return !findExecutable(name, Settings::fromEnvironment().searchPath).empty();
}

}  // namespace platform
