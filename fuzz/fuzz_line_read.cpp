// The bounded line read over arbitrary bytes, each read checked against a plain model of DOS
// text mode (CR dropped, Ctrl-Z ends the data).
//
// Input: byte 0 says how often the data is repeated in the file (1 to 8, so that reads cross
// the reader's 16 KB buffer), byte 1 the number of reads (1 to 32), then three bytes per read
// (limit, capacity, delimiter), then the file's data.

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "platform/dos_text_file.h"

namespace {

// Limits as the byte gives them, from -8 up, and the extremes of an int at the ends.
int limitFrom(std::uint8_t b)
{
    if (b == 0)
        return INT_MIN;
    if (b == 255)
        return INT_MAX;
    return static_cast<int>(b) - 8;
}

// The data as DOS text mode sees it.
std::string textOf(const std::uint8_t* data, std::size_t size, int copies)
{
    std::string text;
    for (int i = 0; i < copies; ++i)
        for (std::size_t j = 0; j < size; ++j) {
            if (data[j] == 26)
                return text;
            if (data[j] != 13)
                text.push_back(static_cast<char>(data[j]));
        }
    return text;
}

// What each read must give, from the text alone.
struct Model {
    const std::string& text;
    std::size_t pos = 0;
    bool ended = false;
    bool failed = false;

    struct Result {
        bool ok;
        int taken;
        std::string stored;
    };

    Result read(std::size_t capacity, int limit, char delimiter)
    {
        Result r{false, 0, {}};
        const bool failedBefore = ended || failed;
        if (!failedBefore) {
            while (static_cast<long long>(r.taken) < static_cast<long long>(limit) - 1) {
                if (pos == text.size()) {
                    ended = true;
                    break;
                }
                char c = text[pos++];
                ++r.taken;
                if (c == delimiter)
                    break;
                if (r.stored.size() + 1 < capacity)
                    r.stored.push_back(c);
            }
        }
        r.ok = !failedBefore && !(ended && r.taken == 0);
        if (!r.ok)
            failed = true;
        return r;
    }
};

MemFile file;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int copies = 1 + data[0] % 8;
    const std::size_t reads = 1 + data[1] % 32;
    if (size < 2 + 3 * reads)
        return 0;
    const std::uint8_t* specs = data + 2;
    const std::uint8_t* body = specs + 3 * reads;
    const std::size_t bodySize = size - 2 - 3 * reads;

    file.set(body, bodySize, copies);
    const std::string text = textOf(body, bodySize, copies);
    Model model{text};

    platform::DosTextFile in;
    FUZZ_CHECK(in.open(file.path()) == 0);
    for (std::size_t i = 0; i < reads; ++i) {
        const int limit = limitFrom(specs[3 * i]);
        const std::size_t capacity = specs[3 * i + 1];
        const char delimiter = static_cast<char>(specs[3 * i + 2]);
        // Exactly the capacity, so that the sanitizer sees any access past it.
        std::unique_ptr<char[]> buffer(new char[capacity]);

        platform::DosTextFile::LineRead got = in.readLine(buffer.get(), capacity, limit, delimiter);
        Model::Result want = model.read(capacity, limit, delimiter);

        FUZZ_CHECK(got.taken >= 0);
        FUZZ_CHECK(limit <= 1 ? got.taken == 0 : got.taken <= limit - 1);
        if (capacity > 0) {
            const void* nul = std::memchr(buffer.get(), 0, capacity);
            FUZZ_CHECK(nul != nullptr);
            const std::size_t stored =
                static_cast<std::size_t>(static_cast<const char*>(nul) - buffer.get());
            FUZZ_CHECK(stored <= capacity - 1);
            // A NUL byte of the data may end the stored text early; what stands before it
            // must be the data.
            FUZZ_CHECK(stored <= want.stored.size());
            FUZZ_CHECK(std::memcmp(buffer.get(), want.stored.data(), stored) == 0);
            FUZZ_CHECK(std::memchr(want.stored.data(), 0, want.stored.size()) != nullptr ||
                       stored == want.stored.size());
        }
        FUZZ_CHECK(got.ok == want.ok);
        FUZZ_CHECK(got.taken == want.taken);
        FUZZ_CHECK(in.atEnd() == model.ended);
        FUZZ_CHECK(in.failed() == model.failed);
    }

    // Reading on line by line takes the rest of the data and then ends: every read either
    // takes something or fails for good.
    char line[133];
    std::size_t rounds = 0;
    while (in.readLine(line, sizeof line, 133, '\n').ok) {
        FUZZ_CHECK(++rounds <= text.size());
        FUZZ_CHECK(std::strlen(line) <= 132);
    }
    FUZZ_CHECK(in.failed());
    FUZZ_CHECK(!in.readLine(line, sizeof line, 133, '\n').ok);
    return 0;
}
