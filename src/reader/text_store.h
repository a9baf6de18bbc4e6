#pragma once
#include <string>
#include <vector>

#include "framework/draw_buffer.h"

constexpr int maxBulletinLines = 1000;
constexpr int bulletinLineLength = 132;  // characters per line, a line feed counting among them

// A bulletin as read for its display window: its file, its lines in file order (at most
// maxBulletinLines) and how they are shown (the character set they were read in and the tab
// stops).
struct BulletinText {
    std::string fileName;  // as the configuration names it
    std::string path;      // where it was read from: the name, or beside the configuration
    std::vector<std::string> lines;
    TextStyle style;
    // Its title in the list, in UTF-8, for naming the print job (printJobTitle).
    std::string title;
};
