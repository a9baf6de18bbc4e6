#include "bench_inputs.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace bench {

bool parseInt(const char* text, int& value)
{
    const char* end = text + std::strlen(text);
    if (*text == '+')
        ++text;
    const auto [stop, fault] = std::from_chars(text, end, value);
    return fault == std::errc() && stop == end && stop != text;
}

std::string bulletinLine(int i)
{
    Rng rng(0x9E3779B97F4A7C15ull ^ static_cast<unsigned long long>(i + 1) * 0x100000001B3ull);
    char number[16];
    std::snprintf(number, sizeof number, "%04d ", i + 1);
    std::string line = number;
    // The minimum of 5 is the number and its space, so a draw of 5 adds no words.
    const auto length = static_cast<std::size_t>(rng.between(5, bulletinWidest));
    while (line.size() < length) {
        int word = rng.between(1, 10);
        for (int k = 0; k < word && line.size() < length; ++k)
            line += static_cast<char>('a' + rng.between(0, 25));
        if (line.size() < length)
            line += ' ';
    }
    // Swaps a final space for a letter without changing the length; a line of 5 turns "0008 " into
    // "0008x".
    if (line.back() == ' ')
        line.back() = 'x';
    return line;
}

std::string listTitle(int i)
{
    char title[48];
    std::snprintf(title, sizeof title, "Bulletin number %02d of the benchmark", i + 1);
    return title;
}

bool writeBenchInputs(const std::string& dir, std::string& error)
{
    auto open = [&](const char* name, std::ofstream& out) {
        out.open(dir + "/" + name, std::ios::binary | std::ios::trunc);
        if (!out)
            error = "cannot write " + dir + "/" + name;
        return static_cast<bool>(out);
    };
    std::ofstream text;
    if (!open(bulletinFile, text))
        return false;
    for (int i = 0; i < bulletinLineTotal; ++i)
        text << bulletinLine(i) << '\n';

    std::ofstream list;
    if (!open(listConfig, list))
        return false;
    for (int i = 0; i < listItems; ++i)
        list << bulletinFile << ',' << listTitle(i) << ",R,000101,921231\n";

    std::ofstream one;
    if (!open(textConfig, one))
        return false;
    one << bulletinFile << ',' << textTitle << ",R,000101,921231\n";
    // Closing flushes the buffers, so a write that fails late still shows in the stream states
    // tested next.
    text.close();
    list.close();
    one.close();
    if (!text || !list || !one) {
        error = "cannot write the inputs in " + dir;
        return false;
    }
    return true;
}

}  // namespace bench
