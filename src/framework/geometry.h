/*
 * Holds the integer arithmetic on points and rectangles that views use for their bounds. The
 * methods that change a rectangle work in place and return a reference to it, so calls can be
 * chained. None of them puts the corners in order: a result may be inside out, which isEmpty
 * reports.
 */
#pragma once
#include <algorithm>
#include <ostream>

struct TPoint {
    int x = 0;
    int y = 0;
    TPoint& operator+=(const TPoint& p)
    {
        x += p.x;
        y += p.y;
        return *this;
    }
    TPoint& operator-=(const TPoint& p)
    {
        x -= p.x;
        y -= p.y;
        return *this;
    }
    friend TPoint operator+(TPoint a, const TPoint& b) { return a += b; }
    friend TPoint operator-(TPoint a, const TPoint& b) { return a -= b; }
    bool operator==(const TPoint&) const = default;
};

// A rectangle as the framework gives it: a is the top-left corner, b the corner just past the
// bottom-right one, so right and bottom are exclusive.
struct TRect {
    TPoint a;
    TPoint b;

    TRect() = default;
    TRect(int ax, int ay, int bx, int by) : a{ax, ay}, b{bx, by} {}
    TRect(TPoint p1, TPoint p2) : a(p1), b(p2) {}

    TRect& move(int dx, int dy)
    {
        a.x += dx;
        a.y += dy;
        b.x += dx;
        b.y += dy;
        return *this;
    }
    // Both sides move, so the width changes by twice dx: (0,0)-(10,5) grown by -1 and -1 becomes
    // (1,1)-(9,4).
    TRect& grow(int dx, int dy)
    {
        a.x -= dx;
        a.y -= dy;
        b.x += dx;
        b.y += dy;
        return *this;
    }
    // Rectangles that don't meet leave a beyond b: (0,0)-(2,2) with (5,0)-(8,2) gives (5,0)-(2,2),
    // which is empty.
    TRect& intersect(const TRect& r)
    {
        a.x = std::max(a.x, r.a.x);
        a.y = std::max(a.y, r.a.y);
        b.x = std::min(b.x, r.b.x);
        b.y = std::min(b.y, r.b.y);
        return *this;
    }
    // An empty rectangle still counts: (5,5)-(8,8) joined with a default one becomes (0,0)-(8,8).
    TRect& Union(const TRect& r)
    {
        a.x = std::min(a.x, r.a.x);
        a.y = std::min(a.y, r.a.y);
        b.x = std::max(b.x, r.b.x);
        b.y = std::max(b.y, r.b.y);
        return *this;
    }
    bool contains(const TPoint& p) const
    {
        return p.x >= a.x && p.x < b.x && p.y >= a.y && p.y < b.y;
    }
    bool isEmpty() const { return a.x >= b.x || a.y >= b.y; }
    bool operator==(const TRect&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const TPoint& p)
{
    return os << '(' << p.x << ',' << p.y << ')';
}
inline std::ostream& operator<<(std::ostream& os, const TRect& r)
{
    return os << '(' << r.a.x << ',' << r.a.y << ")-(" << r.b.x << ',' << r.b.y << ')';
}
