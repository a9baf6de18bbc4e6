#pragma once

// The configuration file the whole run uses: a NUL-terminated path of at most 40 characters,
// written once by the application at start, read every time the bulletin list is built.
constexpr int configFileNameSize = 41;
extern char configFileName[configFileNameSize];
