#include "framework/draw_buffer.h"

#include <algorithm>

namespace {
bool inRange(int i) { return i >= 0 && i < maxViewWidth; }
}

void TDrawBuffer::moveChar(int indent, char c, std::uint8_t attr, int count)
{
    const int from = std::max(indent, 0);
    const int to = std::min(indent + count, maxViewWidth);
    if (from < to)
        std::fill(data + from, data + to, TCell{static_cast<std::uint8_t>(c), attr});
}

int TDrawBuffer::moveStr(int indent, std::string_view str, std::uint8_t attr)
{
    int n = 0;
    for (char c : str) {
        if (c == '\0')
            break;
        if (inRange(indent + n))
            data[indent + n] = {static_cast<std::uint8_t>(c), attr};
        ++n;
    }
    return n;
}

int TDrawBuffer::moveCStr(int indent, std::string_view str, std::uint16_t attrs)
{
    bool high = false;
    int n = 0;
    for (char c : str) {
        if (c == '\0')
            break;
        if (c == '~') {
            high = !high;
            continue;
        }
        auto attr = static_cast<std::uint8_t>(high ? attrs >> 8 : attrs & 0xFF);
        if (inRange(indent + n))
            data[indent + n] = {static_cast<std::uint8_t>(c), attr};
        ++n;
    }
    return n;
}

void TDrawBuffer::moveBuf(int indent, const char* src, std::uint8_t attr, int count)
{
    for (int i = 0; i < count; ++i)
        if (inRange(indent + i))
            data[indent + i] = {static_cast<std::uint8_t>(src[i]), attr};
}

void TDrawBuffer::putAttribute(int indent, std::uint8_t attr)
{
    if (inRange(indent))
        data[indent].attr = attr;
}

void TDrawBuffer::putChar(int indent, char c)
{
    if (inRange(indent))
        data[indent].ch = static_cast<std::uint8_t>(c);
}

int cstrlen(std::string_view s)
{
    return static_cast<int>(std::count_if(s.begin(), s.end(), [](char c) { return c != '~'; }));
}
