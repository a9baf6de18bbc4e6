#include "platform/printer.h"

#include "platform/command_words.h"
#include "platform/executable_search.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {

namespace {

CriticalErrorHandler criticalErrorHandler = nullptr;

long long monotonicMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// While a stream is open SIGPIPE is ignored, so that a command or FIFO reader that went away
// shows up as EPIPE from write() instead of ending the program; and SIGALRM has a handler
// installed without SA_RESTART, so that the write timer below interrupts a blocked write.
int openStreams = 0;
struct sigaction previousSigpipe {};
struct sigaction previousSigalrm {};
sigset_t previousMask;

void onAlarm(int) {}

void holdSignals()
{
    if (openStreams++ == 0) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &previousSigpipe);
        struct sigaction alarm {};
        alarm.sa_handler = &onAlarm;
        sigemptyset(&alarm.sa_mask);
        alarm.sa_flags = 0;
        sigaction(SIGALRM, &alarm, &previousSigalrm);
        sigset_t alrm;
        sigemptyset(&alrm);
        sigaddset(&alrm, SIGALRM);
        pthread_sigmask(SIG_UNBLOCK, &alrm, &previousMask);
    }
}

void releaseSignals()
{
    if (openStreams > 0 && --openStreams == 0) {
        sigaction(SIGPIPE, &previousSigpipe, nullptr);
        sigaction(SIGALRM, &previousSigalrm, nullptr);
        pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    }
}

// A timer that sends SIGALRM to the thread that opened the stream (the one that writes), so
// that no other thread's system call is cut short. After its first expiry it fires again
// every few milliseconds: a signal that comes just before write() starts would otherwise be
// missed and the write never end.
bool createWriteTimer(timer_t& id)
{
    sigevent ev{};
    ev.sigev_notify = SIGEV_THREAD_ID;
    ev.sigev_signo = SIGALRM;
    ev._sigev_un._tid = ::gettid();
    return ::timer_create(CLOCK_MONOTONIC, &ev, &id) == 0;
}

void armWriteTimer(timer_t id, long long ms)
{
    itimerspec t{};
    t.it_value.tv_sec = static_cast<time_t>(ms / 1000);
    t.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    t.it_interval.tv_nsec = 5 * 1000000L;
    ::timer_settime(id, 0, &t, nullptr);
}

void disarmWriteTimer(timer_t id)
{
    itimerspec t{};
    ::timer_settime(id, 0, &t, nullptr);
}

// Writes what the descriptor takes, waiting at most timeoutMs for it to take anything and
// asking `check` (when given) every tenth of a second meanwhile. Returns the bytes written,
// or -1 with `err` set: ETIMEDOUT when nothing went for that long, ECANCELED when the check
// said so. A command's standard error (`errors`, when given) is read while the write waits.
ssize_t boundedWrite(int fd, const unsigned char* data, std::size_t n, const timer_t* timer,
                     int timeoutMs, const std::function<bool()>& check, int& err,
                     CommandErrors* errors)
{
    constexpr long long checkEveryMs = 100;
    const long long deadline = monotonicMs() + timeoutMs;
    for (;;) {
        const long long left = deadline - monotonicMs();
        if (left <= 0) {
            err = ETIMEDOUT;
            return -1;
        }
        if (timer)
            armWriteTimer(*timer, check ? std::min(left, checkEveryMs) : left);
        ssize_t written = ::write(fd, data, n);
        err = errno;
        if (timer)
            disarmWriteTimer(*timer);
        if (written > 0)
            return written;
        if (written == 0) {
            err = EIO;
            return -1;
        }
        if (err != EINTR && err != EAGAIN)
            return -1;
        if (check && check()) {
            err = ECANCELED;
            return -1;
        }
        if (err == EAGAIN && errors) {
            // A command's input: it may be waiting for its standard error to be read.
            errors->waitWritable(fd, static_cast<int>(std::min(left, checkEveryMs)));
        } else if (err == EAGAIN) {
            // A descriptor left non-blocking: wait a little instead of spinning.
            timespec pause{0, 5 * 1000000L};
            ::nanosleep(&pause, nullptr);
        }
    }
}

// Commands that were left running when their copy was cancelled, each with the read end of
// its standard error's pipe (or none). A SIGCHLD handler reaps these (and no other child) as
// they end, so that none stays behind as a zombie, and closes the pipe then. The pipe is no
// longer read: a command that goes on writing to it waits once it is full, and takes no more
// memory. A slot holds both in one word, so that the handler never sees half of one.
constexpr int maxAbandoned = 64;
std::atomic<std::uint64_t> abandoned[maxAbandoned];

std::uint64_t abandonedSlot(pid_t pid, int errors)
{
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(pid)) << 32 |
           static_cast<std::uint32_t>(errors + 1);
}

void reapAbandoned()
{
    const int savedErrno = errno;
    for (std::atomic<std::uint64_t>& slot : abandoned) {
        std::uint64_t value = slot.load();
        if (value == 0)
            continue;
        const auto pid = static_cast<pid_t>(value >> 32);
        const int errors = static_cast<int>(value & 0xFFFFFFFFu) - 1;
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if ((r == pid || (r < 0 && errno == ECHILD)) && slot.compare_exchange_strong(value, 0) &&
            errors >= 0)
            ::close(errors);
    }
    errno = savedErrno;
}

void onChildEnded(int) { reapAbandoned(); }

void watchAbandoned()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    struct sigaction sa {};
    sa.sa_handler = &onChildEnded;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &sa, nullptr);
    std::atexit(&reapPrinterCommands);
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

bool fromSetting(const Settings& s) { return !s.printer.empty() && !namesDosDevice(s.printer); }

// Starts the command without a shell, its standard input reading from `fd`, its output going
// to /dev/null and its errors to `errors` (a pipe's write end, read by the program), so that
// nothing reaches the screen. The program's end of the input is non-blocking, so that a write
// to it can wait for the command while its standard error is read. Returns 0, or the reason
// it could not be started as an error number.
int spawnCommand(std::vector<std::string> words, const std::string& searchPath, int errors, int& fd,
                 pid_t& child)
{
    if (words.empty())
        return ENOENT;
    // Looked up in the settings' search path; a name with a slash is a path as it stands.
    std::string program =
        words[0].find('/') != std::string::npos ? words[0] : findExecutable(words[0], searchPath);
    if (program.empty())
        return ENOENT;
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return errno;
    // dup2 onto the same number would leave close-on-exec set; keep the read end above 2.
    if (fds[0] <= STDERR_FILENO) {
        int moved = ::fcntl(fds[0], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        int err = errno;
        ::close(fds[0]);
        if (moved < 0) {
            ::close(fds[1]);
            return err;
        }
        fds[0] = moved;
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (errors >= 0)
        posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
    else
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

    int rc = posix_spawn(&child, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        child = -1;
        return rc;
    }
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    fd = fds[1];
    return 0;
}

// Opens the path for writing; returns 0 or the error number.
int openPath(const std::string& path, int& fd)
{
    // O_NONBLOCK for the open only: a FIFO without a reader then fails with ENXIO instead of
    // hanging the program. A file standing in for the printer keeps every copy, one after
    // the other, as paper would: it is appended to, never emptied. O_NOCTTY: a terminal
    // named as the printer must not become the program's controlling terminal.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                0644);
    if (fd < 0)
        return errno;
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        int err = errno;
        ::close(fd);
        fd = -1;
        return err;
    }
    return 0;
}

}  // namespace

void CommandErrors::start(int fd)
{
    stop();
    tail_.clear();
    fd_ = fd;
    if (fd_ >= 0)
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

void CommandErrors::drain()
{
    // At most what the largest pipe holds (pipe-max-size, 1 MiB by default) per call: a
    // command that writes as fast as it is read never keeps the caller here.
    constexpr std::size_t mostPerCall = 1 << 20;
    char block[16384];
    for (std::size_t taken = 0; fd_ >= 0 && taken < mostPerCall;) {
        const ssize_t n = ::read(fd_, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return;
        if (n <= 0) {
            stop();
            return;
        }
        const auto got = static_cast<std::size_t>(n);
        taken += got;
        if (got >= kept) {
            tail_.assign(block + got - kept, kept);
        } else {
            tail_.append(block, got);
            if (tail_.size() > kept)
                tail_.erase(0, tail_.size() - kept);
        }
    }
}

void CommandErrors::waitWritable(int fd, int timeoutMs)
{
    const long long deadline = monotonicMs() + timeoutMs;
    for (;;) {
        const long long left = deadline - monotonicMs();
        pollfd fds[2] = {{fd, POLLOUT, 0}, {fd_, POLLIN, 0}};
        const int ready = ::poll(fds, fd_ >= 0 ? 2 : 1, static_cast<int>(std::max(0LL, left)));
        if (fd_ >= 0 && fds[1].revents != 0)
            drain();
        if (ready <= 0 || fds[0].revents != 0 || left <= 0)
            return;
    }
}

int CommandErrors::release() { return std::exchange(fd_, -1); }

void CommandErrors::stop()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

// At most the last 4 KiB that the command wrote are looked at.
std::string CommandErrors::lastLine() const
{
    std::string_view text(tail_);
    for (;;) {
        const std::size_t end = text.find_last_not_of(" \t\r\n");
        if (end == std::string_view::npos)
            return "";
        text = text.substr(0, end + 1);
        const std::size_t lf = text.find_last_of('\n');
        std::string_view line = lf == std::string_view::npos ? text : text.substr(lf + 1);
        const std::size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string_view::npos) {
            text = text.substr(0, lf);
            continue;
        }
        std::string out(line.substr(start));
        for (char& c : out)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                c = ' ';
        return out;
    }
}

namespace {

// Why the path could not be opened, in the user's words where the system's say little.
std::string openFault(const std::string& path, int err)
{
    struct stat st {};
    if (err == ENXIO && ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode))
        return "no program is reading it";
    return std::strerror(err);
}

bool isFile(const std::string& path, const FileIdentity& id)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && FileIdentity{st.st_dev, st.st_ino} == id;
}

// A job for the spooler is named, so that a shared printer's queue says whose it is; a title
// that the command gives itself stays.
void nameSpoolerJob(std::vector<std::string>& words, std::string_view title)
{
    if (title.empty() || words.empty())
        return;
    const std::string& program = words.front();
    const std::size_t slash = program.rfind('/');
    if (program.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, "lp") != 0)
        return;
    for (std::size_t i = 1; i < words.size(); ++i)
        if (words[i].starts_with("-t"))
            return;
    words.insert(words.begin() + 1, {"-t", std::string(title)});
}

}  // namespace

void setCriticalErrorHandler(CriticalErrorHandler handler) { criticalErrorHandler = handler; }

void reapPrinterCommands() { reapAbandoned(); }

std::string PrinterStream::resolveTarget(const Settings& s)
{
    if (fromSetting(s))
        return s.printer;
    struct stat st {};
    if (!s.printerDevice.empty() && ::stat(s.printerDevice.c_str(), &st) == 0)
        return s.printerDevice;
    if (!findExecutable("lp", s.searchPath).empty())
        return "|lp";
    return "";
}

PrinterStream::~PrinterStream()
{
    close();
    abandonCommand();
}

std::string PrinterStream::open(const Settings& s, const FileIdentity* source,
                                std::string_view jobTitle)
{
    close();
    abandonCommand();
    reapPrinterCommands();
    fail_ = false;
    cancelled_ = false;
    givenUp_ = false;
    brokenPipe_ = false;
    ended_ = false;
    status_ = 0;
    command_.clear();
    errors_.start(-1);
    len_ = 0;
    timeoutMs_ = s.printerTimeoutMs > 0 ? s.printerTimeoutMs : Settings{}.printerTimeoutMs;

    std::string target = resolveTarget(s);
    if (target.empty())
        return "No printer: set QUILLORY_PRINTER";
    // While the stream is open a broken pipe must come back as EPIPE, also during the spawn.
    holdSignals();
    std::string problem;
    auto start = [&](const std::string& commandLine) {
        const std::size_t first = commandLine.find_first_not_of(" \t");
        command_ = first == std::string::npos ? "" : commandLine.substr(first);
        std::optional<std::vector<std::string>> words = commandWords(command_);
        program_ = words && !words->empty() ? words->front() : command_;
        if (command_.empty()) {
            problem = "No printer command after |: set QUILLORY_PRINTER";
            return;
        }
        if (!words) {
            problem = "Cannot start printer command " + command_ + ": a quote is not closed";
            return;
        }
        nameSpoolerJob(*words, jobTitle);
        // What the command says on its standard error is read for the message if it fails.
        int errorPipe[2] = {-1, -1};
        if (::pipe2(errorPipe, O_CLOEXEC) == 0)
            errors_.start(errorPipe[0]);
        const int err = spawnCommand(std::move(*words), s.searchPath, errorPipe[1], fd_, child_);
        if (errorPipe[1] >= 0)
            ::close(errorPipe[1]);
        if (err)
            problem = "Cannot start printer command " + command_ + ": " + std::strerror(err);
    };
    if (target[0] == '|') {
        start(target.substr(1));
    } else if (source && isFile(target, *source)) {
        problem = "Cannot print a file onto itself: " + target;
    } else if (int err = openPath(target, fd_)) {
        // A printer device the user may not write to (not in its group): the spooler, when
        // there is one, reaches the same printer.
        if (err == EACCES && !fromSetting(s) && !findExecutable("lp", s.searchPath).empty())
            start("lp");
        else
            problem = "Cannot open printer " + target + ": " + openFault(target, err);
    }
    if (!problem.empty()) {
        fd_ = -1;
        releaseSignals();
        return problem;
    }
    // A regular file takes its writes without waiting; everything else may block them.
    struct stat st {};
    const bool regular = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    haveTimer_ = !regular && createWriteTimer(timer_);
    return problem;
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
        const std::size_t run =
            lf ? static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - data) : take;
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
    std::size_t sent = 0;
    while (sent < len_) {
        int err = 0;
        ssize_t n = boundedWrite(fd_, buf_ + sent, len_ - sent, haveTimer_ ? &timer_ : nullptr,
                                 timeoutMs_, waitCheck_, err, child_ > 0 ? &errors_ : nullptr);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (err == ECANCELED) {
            cancelled_ = true;
            fail_ = true;
            break;
        }
        if (err == EPIPE && child_ > 0) {
            // The command has stopped reading: a retry could never succeed. What it made of
            // the part it took is told once it has ended.
            brokenPipe_ = true;
            fail_ = true;
            break;
        }
        char message[128];
        if (err == ETIMEDOUT)
            std::snprintf(message, sizeof message, "Printer not responding: write timed out");
        else
            std::snprintf(message, sizeof message, "Printer write fault: %s", std::strerror(err));
        if (criticalErrorHandler) {
            if (criticalErrorHandler(message))
                continue;
            // The user gave the copy up: close() makes no further attempt.
            givenUp_ = true;
        }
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
    // Even a failed stream makes one more attempt with the block that is still waiting,
    // unless the copy was cancelled or given up by the user, or the command that would take
    // it is gone.
    if (len_ > 0 && !brokenPipe_ && !cancelled_ && !givenUp_)
        flushBuffer();
    ::close(fd_);
    fd_ = -1;
    len_ = 0;
    if (haveTimer_)
        ::timer_delete(timer_);
    haveTimer_ = false;
    releaseSignals();
    reapPrinterCommands();
}

bool PrinterStream::waitCommand(int timeoutMs)
{
    if (child_ <= 0 || ended_)
        return true;
    const long long deadline = monotonicMs() + timeoutMs;
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(child_, &status, WNOHANG);
        if (r == child_ || (r < 0 && errno != EINTR)) {
            errors_.drain();  // all it wrote before it ended
            ended_ = true;
            status_ = r == child_ ? status : 0;
            child_ = -1;
            return true;
        }
        const long long left = deadline - monotonicMs();
        if (timeoutMs >= 0 && left <= 0)
            return false;
        // Its standard error is read meanwhile: a command may not end before it is.
        const int pauseMs = static_cast<int>(std::min(timeoutMs < 0 ? 10LL : left, 10LL));
        errors_.waitWritable(-1, pauseMs);
    }
}

void PrinterStream::abandonCommand()
{
    if (child_ <= 0)
        return;
    watchAbandoned();
    const int errors = errors_.release();
    bool kept = false;
    for (std::atomic<std::uint64_t>& slot : abandoned) {
        std::uint64_t empty = 0;
        if ((kept = slot.compare_exchange_strong(empty, abandonedSlot(child_, errors))))
            break;
    }
    if (!kept && errors >= 0)
        ::close(errors);
    child_ = -1;
    reapAbandoned();  // it may have ended already, before the handler was there
}

std::string PrinterStream::commandFault() const
{
    if (!ended_ || command_.empty())
        return "";
    char reason[96] = "";
    if (WIFEXITED(status_) && WEXITSTATUS(status_) != 0)
        std::snprintf(reason, sizeof reason, "exit status %d", WEXITSTATUS(status_));
    else if (WIFSIGNALED(status_))
        std::snprintf(reason, sizeof reason, "killed by signal %d (%s)", WTERMSIG(status_),
                      strsignal(WTERMSIG(status_)));
    else if (brokenPipe_)
        std::snprintf(reason, sizeof reason, "it did not read the whole copy");
    else
        return "";
    const std::string said = errors_.lastLine();
    return "Printer command " + program_ + " failed: " + reason + (said.empty() ? "" : ": " + said);
}

}  // namespace platform
