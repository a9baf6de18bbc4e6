#pragma once
// A bulletin's text file read into lines, apart from any screen: a file that cannot be
// opened comes back as a value, and the caller decides how to report it.

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_decoding.h"

constexpr int maxBulletinLines = 1000;
constexpr int bulletinLineLength = 132;  // characters per line, a line feed counting among them

// A bulletin's lines in file order, each a heap copy of its text ended by a NUL (a line's text
// holds none): one pointer a line, where a std::string would take four times as much, 24 KiB
// more in every reader of a bulletin of maxBulletinLines lines.
class BulletinLines {
public:
    BulletinLines() = default;
    BulletinLines(std::initializer_list<std::string_view> lines)
    {
        for (std::string_view line : lines)
            push_back(line);
    }

    void push_back(std::string_view line)
    {
        auto copy = std::make_unique<char[]>(line.size() + 1);
        std::memcpy(copy.get(), line.data(), line.size());
        lines_.push_back(std::move(copy));
    }
    [[nodiscard]] std::size_t size() const { return lines_.size(); }
    [[nodiscard]] bool empty() const { return lines_.empty(); }
    std::string_view operator[](std::size_t i) const { return lines_[i].get(); }

    // Iterating gives each line's text.
    struct Iterator {
        std::vector<std::unique_ptr<char[]>>::const_iterator at;
        std::string_view operator*() const { return at->get(); }
        Iterator& operator++()
        {
            ++at;
            return *this;
        }
        bool operator==(const Iterator&) const = default;
    };
    [[nodiscard]] Iterator begin() const { return {lines_.begin()}; }
    [[nodiscard]] Iterator end() const { return {lines_.end()}; }

    bool operator==(const BulletinLines& o) const
    {
        if (size() != o.size())
            return false;
        for (std::size_t i = 0; i < size(); ++i)
            if ((*this)[i] != o[i])
                return false;
        return true;
    }

private:
    std::vector<std::unique_ptr<char[]>> lines_;
};

// The bulletin file cannot be opened: the failed open's error number.
struct BulletinFault {
    std::int16_t errorNumber;
};

struct BulletinRead {
    BulletinLines lines;
    std::optional<BulletinFault> fault;
    platform::Charset charset = platform::Charset::Cp437;  // the set its lines are in (never Auto)
};

// Reads at most maxLines lines of the file in DOS text mode. A line is the text up to a line
// feed or 132 characters, the line feed counting among them and not kept; a NUL byte ends the
// line's text. In UTF-8 (chosen, or Auto deciding so for the file) a character is a whole
// UTF-8 sequence or one byte that is not valid UTF-8, so that a line is never cut inside a
// sequence; combining marks and format characters take no cell and do not count, and those
// right after a line's 132nd character stay with it (up to maxJoined in a row, beyond which
// each counts as a character), so that the line's bytes stay bounded.
[[nodiscard]] BulletinRead readBulletin(const char* fileName, int maxLines,
                                        platform::Charset charset = platform::Charset::Cp437);
// The same read handing each line to `take` as soon as it is read (the result's lines stay
// empty), so that the text is never held twice on its way into the store.
[[nodiscard]] BulletinRead readBulletin(const char* fileName, int maxLines,
                                        platform::Charset charset,
                                        const std::function<void(const char* line)>& take);

// Zero-width characters that join the character before them without counting.
constexpr int maxJoined = 16;
