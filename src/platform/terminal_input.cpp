#include "platform/terminal_input.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>

#include "platform/terminal_restore.h"

namespace platform {

namespace {

std::atomic<bool> sizeChanged{false};

void onWinch(int) { sizeChanged.store(true); }

InputEvent eventOf(InputEvent::Type type)
{
    InputEvent e;
    e.type = type;
    return e;
}

}  // namespace

TerminalInput::TerminalInput(int escapeDelayMs) : decoder_(escapeDelayMs)
{
    struct sigaction sa {};
    sa.sa_handler = onWinch;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGWINCH, &sa, &previousWinch_);

    sigset_t winch, before;
    sigemptyset(&winch);
    sigaddset(&winch, SIGWINCH);
    ::sigprocmask(SIG_BLOCK, &winch, &before);
    unblockAtEnd_ = !sigismember(&before, SIGWINCH);
    waitMask_ = before;
    sigdelset(&waitMask_, SIGWINCH);
}

TerminalInput::~TerminalInput()
{
    ::sigaction(SIGWINCH, &previousWinch_, nullptr);
    if (unblockAtEnd_) {
        sigset_t winch;
        sigemptyset(&winch);
        sigaddset(&winch, SIGWINCH);
        ::sigprocmask(SIG_UNBLOCK, &winch, nullptr);
    }
}

TerminalSize TerminalInput::querySize()
{
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0)
        return {};
    return {ws.ws_col, ws.ws_row};
}

std::uint64_t TerminalInput::nowMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
           static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

InputEvent TerminalInput::deliver()
{
    // Events still waiting go out first. With none waiting, the first of the new ones goes out
    // at once and only the rest are queued: most reads bring one key, which never touches the
    // queue.
    const bool waiting = !pending_.empty();
    const InputEvent e = waiting ? pending_.front() : decoded_.front();
    if (waiting)
        pending_.pop_front();
    for (std::size_t i = waiting ? 0 : 1; i < decoded_.size(); ++i)
        pending_.push_back(decoded_[i]);
    decoded_.clear();
    return e;
}

InputEvent TerminalInput::read(int timeoutMs)
{
    if (hungUp_)
        return eventOf(InputEvent::Type::Hangup);
    if (!pending_.empty()) {
        InputEvent e = pending_.front();
        pending_.pop_front();
        return e;
    }

    const std::uint64_t end = timeoutMs < 0 ? 0 : nowMs() + static_cast<std::uint64_t>(timeoutMs);
    for (;;) {
        if (takeResumedFlag())
            return eventOf(InputEvent::Type::Redraw);
        if (sizeChanged.exchange(false)) {
            decoder_.resize(decoded_);
            return deliver();
        }
        std::uint64_t now = nowMs();
        // A started key sequence is settled first, whatever the caller's timeout.
        int wait = decoder_.waitMs(now);
        if (wait < 0 && timeoutMs >= 0)
            wait = now >= end ? 0 : static_cast<int>(end - now);

        // The one place where SIGWINCH gets through: a change of size that came before the
        // wait interrupts it at once.
        pollfd p{STDIN_FILENO, POLLIN, 0};
        timespec ts{wait / 1000, (wait % 1000) * 1000000L};
        const int ready = ::ppoll(&p, 1, wait < 0 ? nullptr : &ts, &waitMask_);
        if (ready < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            hungUp_ = true;
            return eventOf(InputEvent::Type::Hangup);
        }
        now = nowMs();
        if (ready == 0) {
            decoder_.expire(now, decoded_);
            if (!decoded_.empty())
                return deliver();
            if (decoder_.waitMs(now) < 0 && timeoutMs >= 0 && now >= end)
                return eventOf(InputEvent::Type::Timeout);
            continue;
        }
        if (!(p.revents & POLLIN)) {  // hung up, or the descriptor went bad
            hungUp_ = true;
            return eventOf(InputEvent::Type::Hangup);
        }
        char bytes[4096];
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0) {  // end of file, or the terminal is gone (EIO)
            hungUp_ = true;
            return eventOf(InputEvent::Type::Hangup);
        }
        decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(n)), now, decoded_);
        if (!decoded_.empty())
            return deliver();
    }
}

}  // namespace platform
