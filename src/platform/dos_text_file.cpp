#include "platform/dos_text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr unsigned char carriageReturn = 13;
constexpr unsigned char ctrlZ = 26;

ssize_t readWithoutBlocking(int fd, unsigned char* buf, std::size_t n)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        return -1;
    const ssize_t got = ::read(fd, buf, n);
    const int err = errno;
    ::fcntl(fd, F_SETFL, flags);
    errno = err;
    return got;
}
}  // namespace

DosTextFile::~DosTextFile() { close(); }

int DosTextFile::open(const char* path)
{
    close();
    // O_NONBLOCK only for the open itself: a FIFO without a writer would otherwise block here.
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        return err;
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        return EISDIR;
    }
    // Blocking reads from here on. A FIFO that no writer has opened then reads as empty.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        int err = errno;
        ::close(fd);
        return err;
    }
    fd_ = fd;
    regular_ = S_ISREG(st.st_mode);
    bounded_ = false;
    rawLeft_ = 0;
    eof_ = false;
    fail_ = false;
    pos_ = 0;
    len_ = 0;
    return 0;
}

void DosTextFile::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    pos_ = 0;
    len_ = 0;
}

std::optional<FileIdentity> DosTextFile::identity() const
{
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

void DosTextFile::stopAtPresentSize()
{
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))
        return;
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    bounded_ = true;
    rawLeft_ = at >= 0 && st.st_size > at ? static_cast<std::uint64_t>(st.st_size - at) : 0;
}

DosTextFile::Fill DosTextFile::fill(int waitMs)
{
    pos_ = 0;
    len_ = 0;
    if (fd_ < 0 || (bounded_ && rawLeft_ == 0)) {
        eof_ = true;
        return Fill::End;
    }
    const std::size_t want =
        bounded_ ? std::min<std::uint64_t>(sizeof buf_, rawLeft_) : sizeof buf_;
    for (;;) {
        ssize_t n = 0;
        if (waitMs >= 0 && !regular_) {
            pollfd p{fd_, POLLIN, 0};
            int ready = ::poll(&p, 1, waitMs);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0) {
                // Nothing came; but a FIFO that no writer has opened yet never polls ready,
                // and reads as empty: look without blocking.
                n = readWithoutBlocking(fd_, buf_, want);
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    return Fill::Waiting;
            } else {
                n = ::read(fd_, buf_, want);
            }
        } else {
            n = ::read(fd_, buf_, want);
        }
        if (n > 0) {
            len_ = static_cast<std::size_t>(n);
            if (bounded_)
                rawLeft_ -= len_;
            return Fill::Data;
        }
        if (n == 0) {
            eof_ = true;
            return Fill::End;
        }
        if (errno == EINTR)
            continue;
        fail_ = true;
        return Fill::End;
    }
}

int DosTextFile::get()
{
    while (!eof_ && !fail_) {
        if (pos_ == len_ && fill() != Fill::Data)
            break;
        unsigned char c = buf_[pos_++];
        if (c == carriageReturn)
            continue;
        if (c == ctrlZ) {
            // Nothing after a Ctrl-Z is data, even if the file goes on.
            eof_ = true;
            break;
        }
        return c;
    }
    return -1;
}

std::size_t DosTextFile::read(unsigned char* out, std::size_t max) { return read(out, max, -1); }

std::size_t DosTextFile::read(unsigned char* out, std::size_t max, int waitMs)
{
    std::size_t n = 0;
    while (n < max && !eof_ && !fail_) {
        // Once some bytes are in hand they are given back rather than waited on with.
        if (pos_ == len_ && fill(n > 0 && waitMs >= 0 ? 0 : waitMs) != Fill::Data)
            break;
        // Copy the run up to the next CR or Ctrl-Z in one go.
        const unsigned char* p = buf_ + pos_;
        const std::size_t avail = std::min(len_ - pos_, max - n);
        const auto* cr = static_cast<const unsigned char*>(std::memchr(p, carriageReturn, avail));
        const std::size_t beforeCr = cr ? static_cast<std::size_t>(cr - p) : avail;
        const auto* z = static_cast<const unsigned char*>(std::memchr(p, ctrlZ, beforeCr));
        const std::size_t run = z ? static_cast<std::size_t>(z - p) : beforeCr;
        std::memcpy(out + n, p, run);
        n += run;
        pos_ += run;
        if (run < avail) {
            if (p[run] == ctrlZ) {
                eof_ = true;
                break;
            }
            ++pos_;  // a CR is dropped
        }
    }
    return n;
}

DosTextFile::LineRead DosTextFile::readLine(char* buffer, std::size_t capacity, int limit,
                                            char delimiter)
{
    std::size_t stored = 0;
    int taken = 0;
    bool delimited = false;
    int lineFeeds = 0;
    bool failedBefore = eof_ || fail_;
    if (!failedBefore) {
        const int delim = static_cast<unsigned char>(delimiter);
        // taken + 1 < limit, not taken < limit - 1: the latter overflows for INT_MIN.
        while (taken + 1 < limit) {
            int c = get();
            if (c < 0)
                break;
            ++taken;
            lineFeeds += c == '\n';
            if (c == delim) {
                delimited = true;
                break;
            }
            // Beyond the capacity the characters are taken but not kept.
            if (stored + 1 < capacity)
                buffer[stored++] = static_cast<char>(c);
        }
    }
    if (capacity > 0)
        buffer[stored] = '\0';
    // A read error fails the read; meeting the end fails it only when it took nothing.
    // A lone delimiter is an empty line, not a failure.
    bool ok = !failedBefore && !fail_ && !(eof_ && taken == 0);
    if (!ok)
        fail_ = true;
    return {ok, taken, delimited, lineFeeds};
}

}  // namespace platform
