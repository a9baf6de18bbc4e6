#pragma once
// What the benchmark reads off a program in a pseudo-terminal: when its output went quiet,
// which cells changed (and so the fewest bytes that could have changed them), which cursor-key
// mode it asked for, and how much memory it held.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pty_terminal.h"

namespace bench {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to);

// The emulator's screen, cell by cell.
struct Snapshot {
    int cols = 0;
    int rows = 0;
    std::vector<e2e::Cell> cells;
};
Snapshot snapshot(const e2e::PtyTerminal& t);
// A screen of blanks in the default colours, as the emulator starts.
Snapshot blankScreen(int cols, int rows);

std::size_t utf8Length(char32_t c);
// The floor: the UTF-8 bytes of every cell whose character or colours differ. No terminal
// protocol can change those cells with fewer bytes of text.
std::size_t floorBytes(const Snapshot& before, const Snapshot& after);
// The floor where the terminal may scroll once (rows up or down by one distance) before the
// cells are written: a cell costs nothing where it shows what it should in place or, for some
// shift, where the scroll brings it. With `margins` a scroll may keep to any columns, and each
// cell is weighed alone; without, whole rows move, and each row either moves or stays.
std::size_t scrollFloorBytes(const Snapshot& before, const Snapshot& after, bool margins);
// A hash of every cell's character, colours and attributes: equal screens, equal hashes.
std::uint64_t screenHash(const Snapshot& s);

// Reads output until it has been quiet for quietMs. Waits at most firstMs for the first byte;
// `any` is false when none came. `last` is when the last chunk was read.
struct Settled {
    bool any = false;
    Clock::time_point last{};
};
Settled settle(e2e::PtyTerminal& t, int firstMs, int quietMs);

// The keys the benchmark sends, as xterm sends them in the cursor-key mode the program set
// (DECCKM: ESC [ ? 1 h for application mode, ESC [ ? 1 l for normal).
enum class Key {
    Up,
    Down,
    Left,
    Right,
    PgDn,
    PgUp,
    Home,
    CtrlPgUp,
    Enter,
    Esc,
    AltX,
    F1,
    Q,
    G,
    B,
    N,
    Slash,
    Digit0,
    Digit5
};
const char* keyName(Key k);

class KeyEncoder {
public:
    std::string bytes(Key k, const e2e::PtyTerminal& t);

private:
    bool applicationMode(const e2e::PtyTerminal& t);
    std::size_t scanned_ = 0;
    bool application_ = false;
};

// Peak resident set of a running process (VmHWM of /proc/PID/status), in KiB; -1 if unknown.
// Read before the process ends: unlike the rusage of a reaped child, it does not count the
// benchmark's own pages, which the child held between fork and exec.
long peakResidentKb(pid_t pid);

// CPU time (user and system) a running process has used so far, in microseconds; -1 if unknown.
double cpuMicroseconds(pid_t pid);

}  // namespace bench
