#pragma once
#include <cstdlib>

// An environment variable that a test sets, unset again when the object goes.
struct ScopedVariable {
    const char* name;
    ~ScopedVariable() { unsetenv(name); }
    // nullptr unsets.
    void set(const char* value) const { value ? setenv(name, value, 1) : unsetenv(name); }
};
