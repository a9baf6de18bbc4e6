#pragma once
// What the fuzz targets share: a file in memory that the program's own file reading opens by
// name, and a check that stops the run with a message.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

// A failed invariant is a crash to libFuzzer: the input is saved and the run stops.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__, #cond);      \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// An anonymous in-memory file, reached by a path under /proc/self/fd that is short enough
// for the 40-character file names of the configuration. Every open of the path starts at
// offset 0, as a fresh open of a disk file does.
class MemFile {
public:
    MemFile()
    {
        fd_ = ::memfd_create("quillory-fuzz", MFD_CLOEXEC);
        if (fd_ < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemFile() { ::close(fd_); }
    MemFile(const MemFile&) = delete;
    MemFile& operator=(const MemFile&) = delete;

    void set(const std::uint8_t* data, std::size_t size, int copies = 1)
    {
        if (::ftruncate(fd_, 0) != 0) {
            std::perror("ftruncate");
            std::abort();
        }
        off_t at = 0;
        for (int i = 0; i < copies; ++i) {
            for (std::size_t done = 0; done < size;) {
                ssize_t n = ::pwrite(fd_, data + done, size - done, at);
                if (n <= 0) {
                    std::perror("pwrite");
                    std::abort();
                }
                done += static_cast<std::size_t>(n);
                at += n;
            }
        }
    }
    const char* path() const { return path_.c_str(); }

private:
    int fd_ = -1;
    std::string path_;
};
