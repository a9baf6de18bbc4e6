#include "platform/dos_text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr unsigned char carriageReturn = 13;
constexpr unsigned char ctrlZ = 26;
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

bool DosTextFile::fill()
{
    pos_ = 0;
    len_ = 0;
    if (fd_ < 0) {
        eof_ = true;
        return false;
    }
    for (;;) {
        ssize_t n = ::read(fd_, buf_, sizeof buf_);
        if (n > 0) {
            len_ = static_cast<std::size_t>(n);
            return true;
        }
        if (n == 0) {
            eof_ = true;
            return false;
        }
        if (errno == EINTR)
            continue;
        fail_ = true;
        return false;
    }
}

int DosTextFile::get()
{
    while (!eof_ && !fail_) {
        if (pos_ == len_ && !fill())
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

std::size_t DosTextFile::read(unsigned char* out, std::size_t max)
{
    std::size_t n = 0;
    while (n < max && !eof_ && !fail_) {
        if (pos_ == len_ && !fill())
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
    bool failedBefore = eof_ || fail_;
    if (!failedBefore) {
        const int delim = static_cast<unsigned char>(delimiter);
        // taken + 1 < limit, not taken < limit - 1: the latter overflows for INT_MIN.
        while (taken + 1 < limit) {
            int c = get();
            if (c < 0)
                break;
            ++taken;
            if (c == delim)
                break;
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
    return {ok, taken};
}

}  // namespace platform
