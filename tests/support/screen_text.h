#pragma once
#include <string>

#include "platform/cp437.h"
#include "platform/headless_driver.h"

// Screen rows as UTF-8, so that tests can be written as pictures of what a user sees.
inline std::string toUtf8(const std::string& cp437)
{
    std::string out;
    for (unsigned char b : cp437) {
        char32_t c = platform::cp437ToUnicode(b);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

inline std::string utf8Row(const platform::HeadlessDriver& d, int y) { return toUtf8(d.row(y)); }

inline std::string utf8Text(const platform::HeadlessDriver& d, int x, int y, int length)
{
    return toUtf8(d.text(x, y, length));
}

// All rows, for failure messages.
inline std::string screenDump(const platform::HeadlessDriver& d)
{
    std::string s;
    for (int y = 0; y < d.height(); ++y)
        s += utf8Row(d, y) + "\n";
    return s;
}
