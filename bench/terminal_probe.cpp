#include "terminal_probe.h"

#include <time.h>

#include <algorithm>
#include <fstream>

namespace bench {

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

Snapshot snapshot(const e2e::PtyTerminal& t)
{
    Snapshot s;
    s.cols = t.cols();
    s.rows = t.rows();
    s.cells.reserve(static_cast<std::size_t>(s.cols) * static_cast<std::size_t>(s.rows));
    // Row by row, so cell (x, y) lands at index y * cols + x; floorBytes relies on both snapshots
    // sharing this order.
    for (int y = 0; y < s.rows; ++y)
        for (int x = 0; x < s.cols; ++x)
            s.cells.push_back(t.cell(x, y));
    return s;
}

Snapshot blankScreen(int cols, int rows)
{
    Snapshot s;
    s.cols = cols;
    s.rows = rows;
    s.cells.assign(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), e2e::Cell{});
    return s;
}

std::size_t utf8Length(char32_t c)
{
    if (c < 0x80)
        return 1;
    if (c < 0x800)
        return 2;
    if (c < 0x10000)
        return 3;
    return 4;
}

// Cells are paired by index, so both snapshots should have the same column count. A cell turning
// from 'a' to U+2500 adds 3 bytes; one that only changes colour adds the length of its unchanged
// character.
std::size_t floorBytes(const Snapshot& before, const Snapshot& after)
{
    std::size_t bytes = 0;
    const std::size_t n = std::min(before.cells.size(), after.cells.size());
    for (std::size_t i = 0; i < n; ++i)
        if (!(before.cells[i] == after.cells[i]))
            bytes += utf8Length(after.cells[i].ch);
    // Cells with no counterpart in `before` count in full.
    for (std::size_t i = n; i < after.cells.size(); ++i)
        bytes += utf8Length(after.cells[i].ch);
    return bytes;
}

std::size_t scrollFloorBytes(const Snapshot& before, const Snapshot& after, bool margins)
{
    if (before.cols != after.cols || before.rows != after.rows)
        return floorBytes(before, after);
    const int w = after.cols, h = after.rows;
    auto at = [w](const Snapshot& s, int x, int y) -> const e2e::Cell& {
        return s.cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                       static_cast<std::size_t>(x)];
    };
    std::size_t best = floorBytes(before, after);
    // The nearest shifts first: mostly one of them is best, and the others stop early.
    for (int d = 1; d < 2 * h - 1; ++d) {
        const int k = d % 2 ? (d + 1) / 2 : -(d / 2);
        std::size_t total = 0;
        for (int y = 0; y < h && total < best; ++y) {
            const int from = y + k;
            std::size_t inPlace = 0, shifted = 0;
            for (int x = 0; x < w; ++x) {
                const e2e::Cell& c = at(after, x, y);
                const std::size_t bytes = utf8Length(c.ch);
                const bool here = c == at(before, x, y);
                const bool there = from >= 0 && from < h && c == at(before, x, from);
                inPlace += here ? 0 : bytes;
                shifted += there ? 0 : bytes;
                if (margins && !here && !there)
                    total += bytes;
            }
            if (!margins)
                total += std::min(inPlace, shifted);
        }
        best = std::min(best, total);
    }
    return best;
}

std::uint64_t screenHash(const Snapshot& s)
{
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(static_cast<std::uint64_t>(s.cols) << 32 | static_cast<std::uint32_t>(s.rows));
    for (const e2e::Cell& c : s.cells) {
        mix(c.ch);
        for (const e2e::Colour& colour : {c.fg, c.bg})
            mix(static_cast<std::uint64_t>(colour.kind) << 40 |
                static_cast<std::uint64_t>(colour.index & 0xffff) << 24 |
                static_cast<std::uint64_t>(colour.red) << 16 |
                static_cast<std::uint64_t>(colour.green) << 8 | colour.blue);
        mix(static_cast<std::uint64_t>(c.bold) << 1 | static_cast<std::uint64_t>(c.reverse));
    }
    return h;
}

Settled settle(e2e::PtyTerminal& t, int firstMs, int quietMs)
{
    Settled s;
    // Output already there before the call does not count as growth.
    std::size_t seen = t.output().size();
    // waitFor asks its condition after every read: that is when a chunk has arrived.
    auto grew = [&] {
        if (t.output().size() == seen)
            return false;
        seen = t.output().size();
        s.last = Clock::now();
        s.any = true;
        return true;
    };
    if (!t.waitFor(grew, firstMs))
        return s;
    // Each new chunk starts a fresh quietMs wait; the loop ends at the first wait that sees no
    // growth.
    while (t.waitFor(grew, quietMs)) {
    }
    return s;
}

const char* keyName(Key k)
{
    switch (k) {
    case Key::Up: return "Up";
    case Key::Down: return "Down";
    case Key::Left: return "Left";
    case Key::Right: return "Right";
    case Key::PgDn: return "PgDn";
    case Key::PgUp: return "PgUp";
    case Key::F1: return "F1";
    case Key::B: return "b";
    case Key::N: return "n";
    case Key::Slash: return "/";
    case Key::Digit0: return "0";
    case Key::Digit5: return "5";
    case Key::Home: return "Home";
    case Key::CtrlPgUp: return "Ctrl-PgUp";
    case Key::Enter: return "Enter";
    case Key::Esc: return "Esc";
    case Key::AltX: return "Alt-X";
    case Key::Q: return "q";
    case Key::G: return "g";
    }
    return "?";
}

bool KeyEncoder::applicationMode(const e2e::PtyTerminal& t)
{
    static const std::string on = "\x1b[?1h";
    static const std::string off = "\x1b[?1l";
    const std::string& out = t.output();
    // Look again at the tail already seen: a sequence may have been split between reads.
    std::size_t from = scanned_ > on.size() ? scanned_ - on.size() : 0;
    // The shared prefix also matches longer numbers such as ESC [ ? 1049 h, which the two full
    // comparisons then reject. Matches are taken in order, so the latest switch wins.
    for (std::size_t at = out.find("\x1b[?1", from); at != std::string::npos;
         at = out.find("\x1b[?1", at + 1)) {
        if (out.compare(at, on.size(), on) == 0)
            application_ = true;
        else if (out.compare(at, off.size(), off) == 0)
            application_ = false;
    }
    scanned_ = out.size();
    return application_;
}

std::string KeyEncoder::bytes(Key k, const e2e::PtyTerminal& t)
{
    // Runs for every key, so the scan position stays tied to this one terminal's output.
    const bool app = applicationMode(t);
    // Up is ESC O A in application mode and ESC [ A otherwise.
    auto cursor = [app](char final) { return std::string(app ? "\x1bO" : "\x1b[") + final; };
    switch (k) {
    case Key::Up: return cursor('A');
    case Key::Down: return cursor('B');
    case Key::Right: return cursor('C');
    case Key::Left: return cursor('D');
    case Key::Home: return cursor('H');
    case Key::PgDn: return "\x1b[6~";
    case Key::PgUp: return "\x1b[5~";
    case Key::F1: return "\x1bOP";
    case Key::B: return "b";
    case Key::N: return "n";
    case Key::Slash: return "/";
    case Key::Digit0: return "0";
    case Key::Digit5: return "5";
    case Key::CtrlPgUp: return "\x1b[5;5~";
    case Key::Enter: return "\r";
    case Key::Esc: return "\x1b";
    case Key::AltX: return "\x1bx";
    case Key::Q: return "q";
    case Key::G: return "g";
    }
    return {};
}

long peakResidentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

double cpuMicroseconds(pid_t pid)
{
    // The process's CPU clock counts in nanoseconds, unlike the clock ticks of /proc/PID/stat.
    clockid_t clock;
    timespec t{};
    // The clock id is read only if the first call succeeded.
    if (::clock_getcpuclockid(pid, &clock) != 0 || ::clock_gettime(clock, &t) != 0)
        return -1;
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

}  // namespace bench
