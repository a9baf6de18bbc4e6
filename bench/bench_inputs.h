#pragma once
// The data every program of the interactive benchmark reads: one generated bulletin of 1000
// lines of up to 132 characters, and Quillory's configurations naming it.

#include <string>
#include <vector>

namespace bench {

constexpr int bulletinLineTotal = 1000;
constexpr int bulletinWidest = 132;
constexpr int listItems = 20;

// Line i (0-based): its number "0001 " first, then words of letters; 5 to 132 characters,
// the same on every run.
std::string bulletinLine(int i);
std::string listTitle(int i);  // title of the list's entry i (0-based)

// Writes BULLETIN.TXT, LIST20.DAT (20 entries, all naming it) and TEXT1.DAT (one entry) into
// dir. Returns false, with a reason, when a file cannot be written.
bool writeBenchInputs(const std::string& dir, std::string& error);

inline const char* bulletinFile = "BULLETIN.TXT";
inline const char* listConfig = "LIST20.DAT";
inline const char* textConfig = "TEXT1.DAT";
inline const char* textTitle = "Generated bulletin";
// Quillory's fixed date, inside every entry's range.
inline const char* benchToday = "20261222";

// A whole decimal number in text (a sign allowed), or false.
bool parseInt(const char* text, int& value);

// A small, fixed pseudo-random sequence, so that the inputs do not depend on the library.
class Rng {
public:
    explicit Rng(unsigned long long seed) : state_(seed ? seed : 1) {}
    unsigned next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<unsigned>(state_ >> 11);
    }
    int between(int lo, int hi)
    {
        return lo + static_cast<int>(next() % static_cast<unsigned>(hi - lo + 1));
    }

private:
    unsigned long long state_;
};

}  // namespace bench
