#include "platform/command_words.h"

namespace platform {

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
}  // namespace

std::optional<std::vector<std::string>> commandWords(std::string_view line)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;  // a word has begun, though it may still be empty ("")
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i++];
        if (isBlank(c)) {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\\') {
            if (i == line.size())
                word.push_back(c);  // a backslash that ends the line stands for itself
            else if (line[i] == '\n')
                ++i;
            else
                word.push_back(line[i++]);
        } else if (c == '\'') {
            const std::size_t close = line.find('\'', i);
            if (close == std::string_view::npos)
                return std::nullopt;
            word.append(line.substr(i, close - i));
            i = close + 1;
        } else if (c == '"') {
            for (;;) {
                if (i == line.size())
                    return std::nullopt;
                const char d = line[i++];
                if (d == '"')
                    break;
                if (d == '\\' && i < line.size()) {
                    const char e = line[i];
                    if (e == '\n') {
                        ++i;
                        continue;
                    }
                    if (e == '$' || e == '`' || e == '"' || e == '\\') {
                        word.push_back(e);
                        ++i;
                        continue;
                    }
                }
                word.push_back(d);
            }
        } else {
            word.push_back(c);
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

}  // namespace platform
