#pragma once
#include <string>

#include "framework/draw_buffer.h"
#include "framework/geometry.h"

// What an error box tells, line by line: a heading, the error's number and the module it came
// from, and one line about the fault.
struct ErrorBoxText {
    const char* heading;
    std::string number;
    const char* module;
    std::string detail;
    int detailWidth;        // the cells the detail's line takes, whatever its length
    TextStyle detailStyle;  // the detail may name a file: it is shown as it stands, in this style
};

// The error box shown before the program ends on a fault: "-- ERROR!! --" at `bounds`, its
// lines and an OK button. OK, Enter, Esc and the close icon all close it; it returns then.
// A box that cannot be built is not shown, as the program ends either way.
void showErrorBox(const TRect& bounds, const ErrorBoxText& text);
