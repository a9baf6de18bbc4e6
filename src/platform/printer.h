#pragma once
// The printer device "LPT1". On Linux it resolves to, in this order:
//   the setting QUILLORY_PRINTER: a path (a device, a FIFO, or a file that each copy is
//     appended to), or "|command args",
//     run without a shell with the bytes on its standard input and its output kept off the
//     screen;
//   /dev/lp0 when that device exists;
//   the spooler `lp` when it is on the PATH.
// A file named LPT1 in the current directory is never created.

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace platform {

// Asked when a write to the printer fails; shows `message` and returns true to retry the
// write or false to give it up. Without a handler, failed writes are given up at once.
using CriticalErrorHandler = bool (*)(const char* message);
void setCriticalErrorHandler(CriticalErrorHandler handler);

// A text-mode output stream to the printer: every LF is sent as CR LF. Buffered; the last block
// goes out on close().
class PrinterStream {
public:
    PrinterStream() = default;
    ~PrinterStream();
    PrinterStream(const PrinterStream&) = delete;
    PrinterStream& operator=(const PrinterStream&) = delete;

    // Opens "LPT1" as resolved above. Returns false when nothing can be opened.
    bool open();
    bool isOpen() const { return fd_ >= 0; }
    // True once a write has failed and was given up; nothing more is written then.
    bool failed() const { return fail_; }
    void put(unsigned char byte);
    // The same as put() for each byte in turn, a run at a time.
    void write(const unsigned char* data, std::size_t n);
    // Sends what is buffered, closes the device and, for a command, waits for it to end.
    void close();

    // Where "LPT1" goes with the current environment, for messages and tests: a path, a
    // "|command", or an empty string when nothing is available.
    static std::string resolveTarget();

private:
    void flushBuffer();

    int fd_ = -1;
    pid_t child_ = -1;
    bool fail_ = false;
    std::size_t len_ = 0;
    unsigned char buf_[4096];
};

}  // namespace platform
