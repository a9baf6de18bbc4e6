#pragma once
// The printer device "LPT1". On Linux it resolves, by the settings, to in this order:
//   the setting QUILLORY_PRINTER: a path (a device, a FIFO, or a file that each copy is
//     appended to), or "|command args" with words quoted as a shell quotes them (see
//     command_words.h), run without a shell with the bytes on its standard input and its
//     output kept off the screen;
//   the printer device (/dev/lp0) when it exists; when the user may not write to it, the
//     spooler instead if there is one;
//   the spooler `lp` when it is on the search path.
// A file named LPT1 in the current directory is never created.

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>

#include "platform/file_identity.h"
#include "platform/settings.h"

namespace platform {

// The end of what a printer command writes to its standard error, read from a pipe as it
// comes while the copy and the wait for the command's end go on: only the last bytes, as
// many as the failure message looks at, are kept, whatever the command writes.
class CommandErrors {
public:
    static constexpr std::size_t kept = 4096;

    CommandErrors() = default;
    ~CommandErrors() { stop(); }
    CommandErrors(const CommandErrors&) = delete;
    CommandErrors& operator=(const CommandErrors&) = delete;

    // Takes the pipe's read end (or none: -1), made non-blocking; forgets what came before.
    void start(int fd);
    // Reads what the pipe holds now, up to 1 MiB; at its end the pipe is closed.
    void drain();
    // Waits up to timeoutMs for `fd` to take output, reading the pipe meanwhile.
    void waitWritable(int fd, int timeoutMs);
    // Hands the pipe over to the caller (-1 when there is none); the tail stays.
    int release();
    void stop();
    // The last line with text in the tail, its control characters as blanks.
    [[nodiscard]] std::string lastLine() const;
    [[nodiscard]] std::size_t heldBytes() const { return tail_.size(); }

private:
    int fd_ = -1;
    std::string tail_;
};

// Asked when a write to the printer fails; shows `message` and returns true to retry the
// write or false to give up the copy, which then sends nothing more. Without a handler, a
// failed write is given up at once, and closing makes one more attempt with its block.
using CriticalErrorHandler = bool (*)(const char* message);
void setCriticalErrorHandler(CriticalErrorHandler handler);

// A text-mode output stream to the printer: every LF is sent as CR LF. Buffered; the last block
// goes out on close(). A write that makes no progress for the settings' time limit is a
// fault, whatever the target.
class PrinterStream {
public:
    PrinterStream() = default;
    ~PrinterStream();
    PrinterStream(const PrinterStream&) = delete;
    PrinterStream& operator=(const PrinterStream&) = delete;

    // Opens "LPT1" as resolved above. Returns an empty string when it is open, else the
    // reason for the user ("No printer: set QUILLORY_PRINTER", "Cannot open printer ...").
    // A target that is the file `source` itself is refused without being touched. A job for
    // the spooler `lp` whose command names no title (-t) is given `jobTitle`, when not empty.
    [[nodiscard]] std::string open(const Settings& settings, const FileIdentity* source = nullptr,
                                   std::string_view jobTitle = {});
    bool isOpen() const { return fd_ >= 0; }
    // True once a write has failed and was given up; nothing more is written then.
    bool failed() const { return fail_; }
    // True when the copy failed because the command stopped reading its input.
    bool commandStoppedReading() const { return brokenPipe_; }
    // Asked every tenth of a second while a write waits; returning true cancels the copy:
    // the stream fails at once and close() sends nothing more.
    void setWaitCheck(std::function<bool()> check) { waitCheck_ = std::move(check); }
    // True once the wait check has cancelled the copy.
    bool cancelled() const { return cancelled_; }
    void put(unsigned char byte);
    // The same as put() for each byte in turn, a run at a time.
    void write(const unsigned char* data, std::size_t n);
    // Sends what is buffered and closes the device, or the command's input. A command is not
    // waited for here: see waitCommand().
    void close();

    // After close(): waits up to timeoutMs (negative: without limit) for the command to end.
    // True once it has ended, or when there is no command.
    [[nodiscard]] bool waitCommand(int timeoutMs);
    // Leaves a command that still runs to end by itself; it is reaped later, never waited for.
    void abandonCommand();
    // After the command has ended: what the user should be told about it (a status other
    // than 0, or input it stopped reading, with the last line it wrote to its standard
    // error), else an empty string.
    [[nodiscard]] std::string commandFault() const;
    // How many bytes of the command's standard error are held for that message.
    [[nodiscard]] std::size_t heldErrorBytes() const { return errors_.heldBytes(); }

    // Where "LPT1" goes with these settings, for messages and tests: a path, a "|command",
    // or an empty string when nothing is available.
    [[nodiscard]] static std::string resolveTarget(const Settings& settings);

private:
    void flushBuffer();
    void reportWriteFault(const char* message);

    int fd_ = -1;
    pid_t child_ = -1;
    std::string command_;
    std::string program_;      // the command's first word, as the messages name it
    CommandErrors errors_;     // the end of what the command wrote to its standard error
    int status_ = 0;           // the command's wait status, once it has ended
    bool ended_ = false;       // the command has ended and was reaped
    bool brokenPipe_ = false;  // the command stopped reading before the copy was through
    bool fail_ = false;
    bool cancelled_ = false;
    bool givenUp_ = false;  // the handler was asked and said to give up
    std::function<bool()> waitCheck_;
    timer_t timer_{};  // bounds each write; see printer.cpp
    bool haveTimer_ = false;
    int timeoutMs_ = 10000;
    std::size_t len_ = 0;
    unsigned char buf_[4096];
};

// Reaps the abandoned printer commands that have ended, without waiting for the others.
// Called on every open and close; the program calls it once more on its way out.
void reapPrinterCommands();

}  // namespace platform
