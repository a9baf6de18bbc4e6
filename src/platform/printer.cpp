#include "platform/printer.h"

#include "platform/executable_search.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {

namespace {

CriticalErrorHandler criticalErrorHandler = nullptr;

// A write that makes no progress for this long counts as a fault, as a printer that is off
// line does: a FIFO or a command that has stopped reading would otherwise block the program
// in write() for ever. QUILLORY_PRINTER_TIMEOUT_MS overrides it (tests use a short one).
constexpr int kWriteTimeoutMs = 10000;

int writeTimeoutMs()
{
    const char* s = std::getenv("QUILLORY_PRINTER_TIMEOUT_MS");
    if (!s || !*s)
        return kWriteTimeoutMs;
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (*end != '\0' || v <= 0 || v > 24L * 3600 * 1000)
        return kWriteTimeoutMs;
    return static_cast<int>(v);
}

long long monotonicMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Waits until the descriptor takes data, or fails, for at most timeoutMs. False: it took
// nothing for that long. Files and devices that never block answer at once. A pipe that
// answers takes a whole block of the buffer's size (PIPE_BUF) without blocking.
bool waitWritable(int fd, int timeoutMs)
{
    const long long deadline = monotonicMs() + timeoutMs;
    for (;;) {
        pollfd p{fd, POLLOUT, 0};
        long long left = deadline - monotonicMs();
        int n = ::poll(&p, 1, static_cast<int>(left > 0 ? left : 0));
        if (n > 0)
            return true;  // writable, or an error that the write will report
        if (n == 0)
            return false;
        if (errno != EINTR)
            return true;  // let the write find out what is wrong
    }
}

// SIGPIPE is ignored while a stream is open, so that a command or FIFO reader that went away
// shows up as EPIPE from write() instead of ending the program.
int openStreams = 0;
struct sigaction previousSigpipe {};

void holdSigpipe()
{
    if (openStreams++ == 0) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &previousSigpipe);
    }
}

void releaseSigpipe()
{
    if (openStreams > 0 && --openStreams == 0)
        sigaction(SIGPIPE, &previousSigpipe, nullptr);
}

bool equalsIgnoringCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 'a' + 'A') : *a;
        if (x != *b)
            return false;
    }
    return *a == *b;
}

// "LPT1" (any case, with or without the colon DOS allows) names the printer itself, never a
// file: such a setting means "the default printer".
bool namesDosDevice(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    const char* base = path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
    return equalsIgnoringCase(base, "LPT1") || equalsIgnoringCase(base, "LPT1:");
}

std::vector<std::string> splitAtBlanks(const std::string& s)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        std::size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t')
            ++i;
        if (i > start)
            words.push_back(s.substr(start, i - start));
    }
    return words;
}

// Starts the command without a shell, its standard input reading from the returned fd, its
// output and errors going to /dev/null so that nothing reaches the screen. Returns -1 when
// the command cannot be started.
int spawnCommand(const std::string& commandLine, pid_t& child)
{
    std::vector<std::string> words = splitAtBlanks(commandLine);
    if (words.empty())
        return -1;
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    // dup2 onto the same number would leave close-on-exec set; keep the read end above 2.
    if (fds[0] <= STDERR_FILENO) {
        int moved = ::fcntl(fds[0], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        ::close(fds[0]);
        if (moved < 0) {
            ::close(fds[1]);
            return -1;
        }
        fds[0] = moved;
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // The child must not inherit the ignored SIGPIPE nor any signals blocked by the program.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    int rc = posix_spawnp(&child, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        child = -1;
        return -1;
    }
    return fds[1];
}

int openPath(const std::string& path)
{
    // O_NONBLOCK for the open only: a FIFO without a reader then fails with ENXIO instead of
    // hanging the program. A file standing in for the printer keeps every copy, one after
    // the other, as paper would: it is appended to, never emptied.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0)
        return -1;
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

void setCriticalErrorHandler(CriticalErrorHandler handler) { criticalErrorHandler = handler; }

std::string PrinterStream::resolveTarget()
{
    const char* setting = std::getenv("QUILLORY_PRINTER");
    if (setting && *setting && !namesDosDevice(setting))
        return setting;
    struct stat st {};
    if (::stat("/dev/lp0", &st) == 0)
        return "/dev/lp0";
    if (executableOnPath("lp"))
        return "|lp";
    return "";
}

PrinterStream::~PrinterStream() { close(); }

bool PrinterStream::open()
{
    close();
    fail_ = false;
    len_ = 0;
    std::string target = resolveTarget();
    if (target.empty())
        return false;
    // While the stream is open a broken pipe must come back as EPIPE, also during the spawn.
    holdSigpipe();
    if (target[0] == '|')
        fd_ = spawnCommand(target.substr(1), child_);
    else
        fd_ = openPath(target);
    if (fd_ < 0) {
        releaseSigpipe();
        return false;
    }
    return true;
}

void PrinterStream::put(unsigned char byte)
{
    if (fd_ < 0 || fail_)
        return;
    // Text-mode output: every line feed goes out as CR LF.
    if (byte == '\n') {
        if (len_ == sizeof buf_)
            flushBuffer();
        if (fail_)
            return;
        buf_[len_++] = '\r';
    }
    if (len_ == sizeof buf_)
        flushBuffer();
    if (fail_)
        return;
    buf_[len_++] = byte;
}

void PrinterStream::write(const unsigned char* data, std::size_t n)
{
    while (n > 0 && fd_ >= 0 && !fail_) {
        if (len_ == sizeof buf_) {
            flushBuffer();
            continue;
        }
        // The bytes up to the next line feed, as many as the block holds, go in as they are.
        const std::size_t take = std::min(sizeof buf_ - len_, n);
        const void* lf = std::memchr(data, '\n', take);
        const std::size_t run = lf ? static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - data) : take;
        std::memcpy(buf_ + len_, data, run);
        len_ += run;
        data += run;
        n -= run;
        if (lf) {
            put('\n');
            ++data;
            --n;
        }
    }
}

void PrinterStream::flushBuffer()
{
    static_assert(sizeof buf_ <= PIPE_BUF, "a block must fit a pipe that polls writable");
    const int timeoutMs = writeTimeoutMs();
    std::size_t sent = 0;
    while (sent < len_) {
        if (!waitWritable(fd_, timeoutMs)) {
            if (criticalErrorHandler &&
                criticalErrorHandler("Printer not responding: write timed out"))
                continue;
            fail_ = true;
            break;
        }
        ssize_t n = ::write(fd_, buf_ + sent, len_ - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        int err = n < 0 ? errno : EIO;
        if (err == EINTR)
            continue;
        char message[128];
        std::snprintf(message, sizeof message, "Printer write fault: %s", std::strerror(err));
        if (criticalErrorHandler && criticalErrorHandler(message))
            continue;
        // Given up: what was not sent stays in the buffer for the last attempt on close().
        fail_ = true;
        break;
    }
    std::memmove(buf_, buf_ + sent, len_ - sent);
    len_ -= sent;
}

void PrinterStream::close()
{
    if (fd_ < 0)
        return;
    // Even a failed stream makes one more attempt with the block that is still waiting.
    if (len_ > 0)
        flushBuffer();
    ::close(fd_);
    fd_ = -1;
    len_ = 0;
    if (child_ > 0) {
        int status = 0;
        while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
    }
    releaseSigpipe();
}

}  // namespace platform
