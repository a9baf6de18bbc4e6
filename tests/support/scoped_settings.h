#pragma once
#include <string>
#include <utility>

#include "platform/settings.h"

// This run's settings changed for the life of the object; the earlier ones come back
// afterwards, so that no test sees another's.
class ScopedSettings {
public:
    template <class Change>
    explicit ScopedSettings(Change change) : saved_(platform::settings())
    {
        platform::Settings s = saved_;
        change(s);
        platform::setSettings(s);
    }
    ~ScopedSettings() { platform::setSettings(saved_); }
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;

private:
    platform::Settings saved_;
};

// "LPT1" goes to this target (a path or "|command") while the object lives.
inline ScopedSettings printingTo(std::string target)
{
    return ScopedSettings([&target](platform::Settings& s) { s.printer = std::move(target); });
}
