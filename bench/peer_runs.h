#pragma once
// One program's run in the benchmark: start it in a pseudo-terminal, wait for its first
// complete screen, send groups of keys one at a time, and note time, bytes and memory.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "terminal_probe.h"

namespace bench {

struct KeyGroupPlan {
    std::string name;          // as the table shows it
    std::vector<Key> keys;     // sent one at a time, each timed
    std::vector<Key> before;   // sent first, untimed (back to the top)
    std::string beforeMarker;  // on screen once `before` has taken effect
};

// One key whose update is measured on its own: its bytes beside its floor.
struct UpdatePlan {
    std::string name;
    Key key;
    std::string marker;  // on screen once the key has taken effect; empty: just settle
};

// Keys sent one after another, each once the program has answered the one before, for the
// CPU time they cost; only what the program writes is waited for, not a quiet screen.
struct CpuPlan {
    std::string name;
    std::vector<Key> keys;
    std::vector<Key> before;  // sent first, uncounted (back to the top)
    std::vector<Key> after;   // sent after each round, uncounted: back where it started
};

struct RunPlan {
    std::string program;  // "Quillory", "less", "dialog"
    std::string view;     // "text" or "list"
    std::vector<std::string> argv;
    std::vector<std::string> env;
    std::string workDir;
    // The first screen is complete once every marker is on screen and the output is quiet.
    std::vector<std::string> startMarkers;
    // Quillory's text: the key that opens the bulletin from the list, and its markers.
    std::optional<Key> openKey;
    std::vector<std::string> openMarkers;
    std::vector<KeyGroupPlan> groups;
    std::vector<Key> quit;
    std::vector<UpdatePlan> updates;  // after the groups, in this order
    std::vector<CpuPlan> cpu;         // after the updates
    // The terminal's kind, as the table names it, and whether it confirms left and right
    // margins: a key's floor may scroll between them.
    std::string path{};
    bool margins = true;
    bool record = false;  // keep the program's output and a hash of each screen
};

struct KeyGroupResult {
    std::string name;
    int sent = 0;
    int answered = 0;                   // keys after which output came
    std::vector<double> ms;             // per answered key: send to last byte
    std::size_t bytes = 0;              // written by the program for the whole group
    std::size_t floor = 0;              // the floor of all its keys
    std::vector<std::size_t> keyBytes;  // per key sent
};

struct UpdateResult {
    std::string name;
    std::size_t bytes = 0;
    std::size_t floor = 0;
};

// Rounds of each CPU plan; the median round is reported. A round swings by several
// microseconds a key with what else the machine runs: three rounds' median does not settle a
// difference of a few microseconds between programs, seven mostly do.
constexpr int cpuRounds = 7;

struct CpuResult {
    std::string name;
    int keys = 0;        // in each round
    int unanswered = 0;  // keys after which nothing came within the wait, in all rounds
    std::vector<double> roundUsPerKey;
    double usPerKey = -1;  // the median round's
};

struct RunResult {
    std::string program;
    std::string view;
    std::string path;  // the terminal's kind, as the table names it
    int cols = 0;
    int rows = 0;
    bool ok = false;
    std::string error;
    double startMs = 0;  // start to the last byte of the first complete screen
    std::size_t startBytes = 0;
    std::size_t startFloor = 0;
    std::optional<double> openMs;  // Quillory's text: Enter to the bulletin's last byte
    std::size_t openBytes = 0;
    std::size_t openFloor = 0;
    std::vector<KeyGroupResult> groups;
    std::vector<UpdateResult> updates;
    std::vector<CpuResult> cpu;
    long peakKb = -1;
    std::string exit;  // how it ended, in words
    // With RunPlan::record: every byte the program wrote, and the screen's hash after the first
    // screen, the opening and each key and update, in that order.
    std::string output;
    std::vector<std::uint64_t> screens;
};

struct Timing {
    int quietMs = 30;         // output quiet this long: the screen has settled
    int firstOutputMs = 250;  // no output this long after a key: the key changed nothing
    int startTimeoutMs = 10000;
};

RunResult runPlan(const RunPlan& plan, int cols, int rows, const Timing& timing);
// The CPU plans of the given plans (their results, from runPlan, at the same index): each
// program in a session of its own, opened as runPlan opens it, taking the rounds in turn.
void runCpuPlans(const std::vector<const RunPlan*>& plans, std::vector<RunResult*>& results,
                 int cols, int rows, const Timing& timing);

// The plans of one size: Quillory, less, dialog and the floor on the text; Quillory and
// dialog on the list.
// `floor` is the minimal program that reads a key and writes a line (empty: not run).
std::vector<RunPlan> standardPlans(const std::string& workDir, const std::string& quillory,
                                   const std::string& floor);

}  // namespace bench
