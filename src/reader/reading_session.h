#pragma once
#include <cstdint>

#include "reader/find_text.h"

// What one display window hands on to the next within a run of the program: the text searched
// last, with which the Find box starts, and the count of windows built, each showing its own
// count as its number.
struct ReadingSession {
    FindText lastFind;
    std::int16_t windowsOpened = 0;

    std::int16_t nextWindowNumber() { return ++windowsOpened; }
};
