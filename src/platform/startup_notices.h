#pragma once
// Notices for the user gathered before the screen opens (a setting that is not understood, a
// terminal type put in place of the one named): the program shows each once on the bottom
// row, until the next key, when it first waits for input. The texts are ASCII.

#include <string>
#include <vector>

namespace platform {

void addStartupNotice(std::string text);
// The notices not yet shown, in the order they were added; none are left afterwards.
std::vector<std::string> takeStartupNotices();

}  // namespace platform
