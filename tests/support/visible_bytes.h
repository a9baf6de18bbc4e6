#pragma once
#include <string>
#include <string_view>

// Bytes written out readably for failure messages and comparisons: printable ASCII as it is,
// a backslash doubled, line feed, CR and tab as \n, \r and \t, every other byte as \xNN. No
// two byte strings read the same.
std::string visible(std::string_view bytes);
