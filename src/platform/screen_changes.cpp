#include "platform/screen_changes.h"

#include <algorithm>

namespace platform {

void ScreenChanges::start(const ScreenBuffer& next, const ShownScreen& shown, Area changed,
                          bool sameBuffer, bool avoidLastCell)
{
    const int h = next.height();
    nextHash.resize(static_cast<std::size_t>(h));
    sameRow.resize(static_cast<std::size_t>(h));
    inBox.assign(static_cast<std::size_t>(h), 0);
    boxLeft = std::clamp(changed.left, 0, next.width());
    boxRight = std::clamp(changed.right, boxLeft, next.width());
    for (int y = 0; y < h; ++y) {
        sameRow[y] = 0;
        if (shown.stale(y))
            continue;
        if (!sameBuffer || (avoidLastCell && y == h - 1)) {
            sameRow[y] = shown.equal(next, y, 0, next.width());
        } else if (!changed.holdsRow(y)) {
            sameRow[y] = 1;
        } else {
            inBox[y] = 1;
            sameRow[y] = shown.equal(next, y, boxLeft, boxRight - boxLeft);
        }
    }
}

void ScreenChanges::scrolled(const Scroll& s, const std::vector<std::uint8_t>* matched)
{
    const bool keepsBox = s.left >= boxLeft && s.right < boxRight;
    for (int y = s.top; y <= s.bottom; ++y) {
        sameRow[y] = matched && (*matched)[y];
        inBox[y] = inBox[y] && keepsBox;
    }
}

void ScreenChanges::find(const ScreenBuffer& next, const ShownScreen& shown)
{
    const int w = next.width(), h = next.height();
    rows.resize(static_cast<std::size_t>(h));
    count = 0;
    for (int y = 0; y < h; ++y) {
        Row& c = rows[y];
        if (shown.stale(y)) {
            c = {0, w - 1};
            ++count;
            continue;
        }
        c = {};
        if (sameRow[y])
            continue;
        const Cell* a = &next.at(0, y);
        const Cell* b = &shown.at(0, y);
        const int end = inBox[y] ? boxRight : w;
        int lo = inBox[y] ? boxLeft : 0;
        // A row that now shows what it should is found in one comparison; hashes, where
        // known, tell most rows that do not.
        const bool differs = nextHashed && shown.hashKnown(y) && shown.knownHash(y) != nextHash[y];
        if (!differs && shown.equal(next, y, lo, end - lo))
            continue;
        int hi = end - 1;
        while (lo < end && a[lo] == b[lo])
            ++lo;
        while (hi > lo && a[hi] == b[hi])
            --hi;
        if (lo < end) {
            c = {lo, hi};
            ++count;
        }
    }
}

int ScreenChanges::cells(int limit, const ShownScreen& shown) const
{
    int n = 0;
    for (std::size_t y = 0; y < rows.size(); ++y) {
        if (this->shown(static_cast<int>(y)))
            continue;
        if (shown.stale(static_cast<int>(y)))
            return -1;
        n += rows[y].last - rows[y].first + 1;
        if (n > limit)
            return -1;
    }
    return n;
}

}  // namespace platform
