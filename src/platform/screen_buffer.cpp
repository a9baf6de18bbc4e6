#include "platform/screen_buffer.h"

namespace platform {

void ScreenBuffer::resize(int width, int height)
{
    width_ = width < 0 ? 0 : width;
    height_ = height < 0 ? 0 : height;
    cells_.assign(static_cast<std::size_t>(width_) * height_, Cell{});
}

void ScreenBuffer::fill(Cell c)
{
    for (auto& cell : cells_)
        cell = c;
}

std::string ScreenBuffer::rowText(int y) const
{
    std::string s;
    if (y < 0 || y >= height_)
        return s;
    s.reserve(width_);
    for (int x = 0; x < width_; ++x)
        s.push_back(static_cast<char>(at(x, y).ch));
    return s;
}

}  // namespace platform
