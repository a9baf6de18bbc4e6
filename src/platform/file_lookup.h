#pragma once
// Where a file that the configuration names (a bulletin, the banner lines) is read from.

#include <string>

namespace platform {

// The file of the two banner lines.
inline constexpr const char* bannerFileName = "QXMSG.DAT";

// The name as it stands when a file of that name is there (from the current directory, for a
// relative name). Otherwise, when the configuration was named by a path in another folder
// and the same name is there, that path. A name found nowhere stays as it is, so that
// opening it fails as it always did.
[[nodiscard]] std::string besideConfiguration(const char* name, const char* configPath);

// The folder besideConfiguration looks in after the current directory, ending in '/';
// empty when the configuration was named without a folder (so none is looked in).
[[nodiscard]] std::string configurationFolder(const char* configPath);

}  // namespace platform
