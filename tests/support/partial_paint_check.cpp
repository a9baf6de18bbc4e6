// Compiled into every test program: each paint of part of the screen is checked against a
// whole paint, so that every screen the tests make also tests what was left unpainted.
#include <gtest/gtest.h>

#include "framework/program.h"

namespace {
const bool checkOn = [] {
    TProgram::checkPartialPaints = true;
    TProgram::paintMismatch = [](const std::string& what) { ADD_FAILURE() << what; };
    return true;
}();
}  // namespace
