#pragma once
// Reading a file as DOS text mode does: every CR byte is dropped wherever it stands, a Ctrl-Z
// byte ends the data, and LF ends a line. Buffered, one pass, no growth with the file's size.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/file_identity.h"

namespace platform {

class DosTextFile {
public:
    DosTextFile() = default;
    ~DosTextFile();
    DosTextFile(const DosTextFile&) = delete;
    DosTextFile& operator=(const DosTextFile&) = delete;

    // Opens for reading. Returns 0, or the system error number of the failed open. A directory
    // is refused with EISDIR; a FIFO without a writer reads as an empty file instead of
    // blocking the program.
    [[nodiscard]] int open(const char* path);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // Which file is open; nothing when none is.
    std::optional<FileIdentity> identity() const;
    // For a regular file: reads end at its present size, so that a file which grows while it
    // is read (one that is being printed onto, say) still ends. Other files are not bounded.
    void stopAtPresentSize();

    // The next data byte (0..255), or -1 at the end of the data or after a read error.
    int get();
    // Up to `max` data bytes into `out`, as get() would give them one by one; 0 at the end of
    // the data or after a read error.
    [[nodiscard]] std::size_t read(unsigned char* out, std::size_t max);
    // The same, but when no byte has come after waitMs (a FIFO or device that has nothing
    // to give yet) returns what it has, 0 perhaps, without being at the end.
    [[nodiscard]] std::size_t read(unsigned char* out, std::size_t max, int waitMs);

    // True once a read has met the end of the data (a Ctrl-Z byte or the end of the file).
    bool atEnd() const { return eof_; }
    // True once a read error happened or a bounded read failed.
    bool failed() const { return fail_; }

    struct LineRead {
        bool ok;    // false: nothing was stored because the data had ended, or the stream failed
        int taken;  // characters taken from the file, the delimiter included when it was met
        bool delimited = false;  // the read ended on its delimiter
        int lineFeeds = 0;       // line feeds among the characters taken (for line numbers)
    };

    // The bounded line read. Takes at most limit - 1 characters, the delimiter counting as one
    // of them; the delimiter is consumed but not stored. After limit - 1 characters without the
    // delimiter it stops without error and leaves the rest for the next read. Stores at most
    // capacity - 1 characters and always a terminating NUL (characters beyond the capacity are
    // taken but not stored). A read that meets the end having stored nothing fails and sets
    // failed(); so does every read that starts after the end or after a failure.
    [[nodiscard]] LineRead readLine(char* buffer, std::size_t capacity, int limit, char delimiter);

private:
    enum class Fill { Data, End, Waiting };
    Fill fill(int waitMs = -1);

    int fd_ = -1;
    bool regular_ = false;       // a regular file, whose reads never wait
    bool bounded_ = false;       // stopAtPresentSize() was called
    std::uint64_t rawLeft_ = 0;  // then: bytes of the file still to be read
    bool eof_ = false;
    bool fail_ = false;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    unsigned char buf_[16384];
};

}  // namespace platform
