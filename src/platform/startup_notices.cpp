#include "platform/startup_notices.h"

#include <utility>

namespace platform {

namespace {
std::vector<std::string> pending;
}

void addStartupNotice(std::string text) { pending.push_back(std::move(text)); }

std::vector<std::string> takeStartupNotices() { return std::exchange(pending, {}); }

}  // namespace platform
