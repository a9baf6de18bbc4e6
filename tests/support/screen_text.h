#pragma once
// The headless screen read back as a user sees it: rows as UTF-8 text, and pictures of a
// region, its text apart from its attributes, written as the tests' raw string literals.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/geometry.h"
#include "platform/headless_driver.h"

// CP437 bytes as UTF-8.
std::string toUtf8(const std::string& cp437);

std::string utf8Row(const platform::HeadlessDriver& d, int y);
std::string utf8Text(const platform::HeadlessDriver& d, int x, int y, int length);
// The same cells as a Unicode terminal shows them: characters that CP437 lacks, wide
// characters and combining marks as they are, not as their CP437 stand-ins.
std::string glyphText(const platform::HeadlessDriver& d, int x, int y, int length);

// All rows, for failure messages.
std::string screenDump(const platform::HeadlessDriver& d);

// True when row y shows this UTF-8 text somewhere.
bool shows(const platform::HeadlessDriver& d, int y, const std::string& text);

// The text of the cells within r (screen coordinates, r.b excluded), each row after a line
// feed and the last one ended too, so that it compares with a raw string literal that starts
// and ends on lines of its own.
std::string picture(const platform::HeadlessDriver& d, const TRect& r);

// The same cells by their looks: each cell is the letter that the legend gives its attribute,
// '?' for an attribute the legend does not name.
struct Look {
    char letter;
    std::uint8_t attr;
};
using Legend = std::vector<Look>;
std::string looks(const platform::HeadlessDriver& d, const TRect& r, const Legend& legend);
