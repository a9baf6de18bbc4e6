#pragma once
#include <cstdio>

// What the command line asks for. Options are recognised only where they stand alone (or
// --check with its file); any other single argument is the configuration file, and two or
// more arguments are ignored, as they always were.
struct CommandLine {
    enum class Action { Run, Help, Version, Check, UsageError };
    Action action = Action::Run;
    // The configuration file of Check (the default when it was not given).
    const char* configPath = "QXDATA.DAT";
};

CommandLine parseCommandLine(int argc, char** argv);

// The texts of --help and --version.
void printHelp(std::FILE* out);
void printVersion(std::FILE* out);
