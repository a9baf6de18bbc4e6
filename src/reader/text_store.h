#pragma once
#include <cstdint>

#include "framework/draw_buffer.h"

// The text of the bulletin being shown: one heap string per line (NewStr copies), in file
// order. Entries from bulletinLineCount on are not part of the bulletin: they are null or
// hold pointers that freeLines has already released, so readers look only below the count.
constexpr int maxBulletinLines = 1000;
constexpr int bulletinLineLength = 132;  // characters per entry, a line feed counting among them

extern char* bulletinLines[maxBulletinLines];
extern std::int16_t bulletinLineCount;
// How the lines are shown: the character set they were read in and the tab stops.
extern TextStyle bulletinStyle;

// Releases entries 0 .. bulletinLineCount - 1; the count and the pointers are left as they are.
void freeLines();
