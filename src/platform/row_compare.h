#pragma once
// Rows compared and hashed as the words their cells are stored in: the screen writer's inner
// loops, kept inline.

#include <cstdint>
#include <cstring>

#include "platform/screen_buffer.h"

namespace platform {

static_assert(sizeof(Cell) == 4, "rows are compared and hashed as bytes");

// Two cells at a time; only equal rows need equal hashes, and a collision costs no more than
// a comparison that finds the rows differ (or, in the search for a scroll, a few bytes more).
// Each step is a bijection of the hash so far, so rows that differ in one word always hash
// apart.
inline std::uint64_t rowHash(const ScreenBuffer& s, int y)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&s.at(0, y));
    const std::size_t n = static_cast<std::size_t>(s.width()) * sizeof(Cell);
    std::uint64_t h = 1469598103934665603ull;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, bytes + i, 8);
        h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    }
    for (; i < n; ++i)
        h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

// Four cells at a time, as words in one vector register: each lane of `same` counts down by
// one for each cell that matches.
inline long differingCells(const Cell* a, const Cell* b, int w)
{
    using Words = std::uint32_t __attribute__((vector_size(16)));
    using Counts = std::int32_t __attribute__((vector_size(16)));
    Counts same{};
    int i = 0;
    for (; i + 4 <= w; i += 4) {
        Words u, v;
        std::memcpy(&u, a + i, sizeof u);
        std::memcpy(&v, b + i, sizeof v);
        same += u == v;
    }
    long n = w + same[0] + same[1] + same[2] + same[3];
    for (; i < w; ++i)
        n -= a[i] == b[i];
    return n;
}

// `count` cells alike (none to compare: true).
inline bool sameCells(const Cell* a, const Cell* b, int count)
{
    if (count <= 0)
        return true;
    // A few cells (a frame's column beside the margins) are compared here, not in a call.
    if (count <= 4) {
        for (int i = 0; i < count; ++i)
            if (!(a[i] == b[i]))
                return false;
        return true;
    }
    return std::memcmp(a, b, static_cast<std::size_t>(count) * sizeof(Cell)) == 0;
}

}  // namespace platform
