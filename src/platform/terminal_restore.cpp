#include "platform/terminal_restore.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>

#include "platform/process_exit.h"

namespace platform {

namespace {

// What leaves and re-enters the program's screen. A signal handler may not ask terminfo, so
// the driver sets these strings beforehand; until then they are the xterm sequences that
// every terminal we run on either knows or ignores: mouse reports off, attributes reset,
// cursor shown, cursor keys and keypad back in normal mode, normal screen.
constexpr char kLeave[] = "\x1b[?1002l\x1b[?1006l\x1b[0m\x1b[?25h\x1b[?1l\x1b>\x1b[?1049l";
// Back on the alternate screen with mouse reports; the driver repaints and restores the
// cursor and keypad modes when it sees the resumed flag.
constexpr char kEnter[] = "\x1b[?1049h\x1b[?1002h\x1b[?1006h";

// A string that a signal handler can write while the program replaces it: the new one goes
// into the slot not in use, then becomes the one in use.
class SignalSafeString {
public:
    explicit SignalSafeString(std::string_view initial) { set(initial); }
    void set(std::string_view s)
    {
        const unsigned next = 1 - current_.load();
        Slot& slot = slots_[next];
        slot.size = std::min(s.size(), sizeof slot.bytes);
        std::copy_n(s.data(), slot.size, slot.bytes);
        current_.store(next);
    }
    void write() const;

private:
    struct Slot {
        char bytes[512];
        std::size_t size = 0;
    };
    Slot slots_[2];
    std::atomic<unsigned> current_{0};
};
SignalSafeString leaveBytes(kLeave);
SignalSafeString enterBytes(kEnter);

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                 SIGBUS, SIGFPE,  SIGILL, SIGABRT};

// Set while the terminal is in the program's modes: a signal after the normal restore leaves
// the terminal alone.
std::atomic<bool> armed{false};
std::atomic<bool> resumed{false};
std::atomic<unsigned> continues{0};
std::atomic<bool> haveProgramModes{false};
termios originalModes{};
bool haveOriginalModes = false;
termios programModes{};
std::terminate_handler previousTerminate = nullptr;

// A crash by stack overflow leaves no stack for the handler: it runs on its own.
alignas(16) char alternateStack[64 * 1024];

void writeAll(const char* s, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(STDOUT_FILENO, s, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;  // the terminal is gone; nothing more can be done
        s += w;
        n -= static_cast<std::size_t>(w);
    }
}

void SignalSafeString::write() const
{
    const Slot& slot = slots_[current_.load()];
    writeAll(slot.bytes, slot.size);
}

// Async-signal-safe: write() and tcsetattr() only.
void leaveScreen()
{
    leaveBytes.write();
    if (haveOriginalModes)
        ::tcsetattr(STDIN_FILENO, TCSADRAIN, &originalModes);
}

void setHandler(int sig, void (*handler)(int), int flags)
{
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    // No SA_RESTART: a blocking read must come back when the program is continued, so that
    // the driver can repaint at once.
    sa.sa_flags = flags;
    ::sigaction(sig, &sa, nullptr);
}

// Lets the signal do what it does by default (end, dump core, stop), so that the exit status
// and the shell's job control see the real cause.
void raiseWithDefault(int sig)
{
    setHandler(sig, SIG_DFL, 0);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
}

void onFatalSignal(int sig)
{
    if (armed.exchange(false))
        leaveScreen();
    raiseWithDefault(sig);
}

void reenterScreen()
{
    if (!armed.load())
        return;
    if (haveProgramModes.load())
        ::tcsetattr(STDIN_FILENO, TCSADRAIN, &programModes);
    enterBytes.write();
    resumed.store(true);
}

void onContinue(int)
{
    const int savedErrno = errno;
    continues.fetch_add(1);
    reenterScreen();
    errno = savedErrno;
}

void onStop(int)
{
    const int savedErrno = errno;
    if (armed.load()) {
        // The program's modes are taken now rather than at start-up, so that they are the
        // ones in force, whoever set them.
        if (::tcgetattr(STDIN_FILENO, &programModes) == 0)
            haveProgramModes.store(true);
        leaveScreen();
    }
    const unsigned continuesBefore = continues.load();
    raiseWithDefault(SIGTSTP);
    // Here the process has been continued, and onContinue has re-entered the screen; unless
    // the kernel discarded the stop, as it does in an orphaned process group (no shell with
    // job control above us), and we never stopped at all.
    if (continues.load() == continuesBefore)
        reenterScreen();
    setHandler(SIGTSTP, onStop, 0);
    errno = savedErrno;
}

void onTerminate()
{
    restoreTerminal();
    // The standard handler says which exception it was, now on the normal screen, and aborts.
    if (previousTerminate)
        previousTerminate();
    std::abort();
}

// The normal way out (end of the driver, exitProgram, an uncaught exception).
void restoreScreen()
{
    if (armed.exchange(false))
        leaveScreen();
}

}  // namespace

void installTerminalGuards()
{
    haveOriginalModes = ::tcgetattr(STDIN_FILENO, &originalModes) == 0;

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);

    for (int sig : kFatalSignals)
        setHandler(sig, onFatalSignal, SA_ONSTACK);
    setHandler(SIGTSTP, onStop, 0);
    setHandler(SIGCONT, onContinue, 0);

    std::terminate_handler previous = std::set_terminate(onTerminate);
    if (previous != onTerminate)
        previousTerminate = previous;

    armed.store(true);
    setTerminalRestorer(restoreScreen);
}

TerminalWriteGuard::TerminalWriteGuard()
{
    sigset_t held;
    sigemptyset(&held);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT})
        sigaddset(&held, sig);
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

TerminalWriteGuard::~TerminalWriteGuard() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

bool takeResumedFlag() { return resumed.exchange(false); }

void setScreenSequences(std::string_view enter, std::string_view leave)
{
    enterBytes.set(enter);
    leaveBytes.set(leave);
}

}  // namespace platform
