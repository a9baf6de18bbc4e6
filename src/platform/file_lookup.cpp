#include "platform/file_lookup.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {
// Nothing by that name: a missing file or folder, not one that cannot be looked at.
bool absent(const char* path)
{
    struct stat st;
    return ::stat(path, &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}
}  // namespace

std::string configurationFolder(const char* configPath)
{
    const char* slash = configPath ? std::strrchr(configPath, '/') : nullptr;
    return slash ? std::string(configPath, slash + 1) : std::string();
}

std::string besideConfiguration(const char* name, const char* configPath)
{
    const std::string folder = configurationFolder(configPath);
    if (!name || !*name || name[0] == '/' || folder.empty() || !absent(name))
        return name ? name : "";
    std::string beside = folder + name;
    return absent(beside.c_str()) ? std::string(name) : beside;
}

}  // namespace platform
