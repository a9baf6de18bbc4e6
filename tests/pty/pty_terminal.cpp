#include "pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "platform/glyph.h"

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

int msLeft(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

Clock::time_point after(int ms) { return Clock::now() + std::chrono::milliseconds(ms); }

Colour toColour(const VTermColor& c)
{
    if (c.type & VTERM_COLOR_DEFAULT_MASK)
        return Colour::defaultColour();
    if (VTERM_COLOR_IS_INDEXED(&c))
        return Colour::indexed(c.indexed.idx);
    return Colour::rgb(c.rgb.red, c.rgb.green, c.rgb.blue);
}

// The cells of one row as UTF-8, with the byte offset at which each cell starts.
std::string rowText(VTermScreen* screen, int y, int cols, std::vector<std::size_t>* starts)
{
    std::string out;
    for (int x = 0; x < cols; ++x) {
        VTermScreenCell c;
        vterm_screen_get_cell(screen, VTermPos{y, x}, &c);
        if (starts)
            starts->push_back(out.size());
        // The right half of a double-width character holds no character of its own.
        if (c.chars[0] == static_cast<uint32_t>(-1))
            continue;
        if (c.chars[0] == 0) {
            out += ' ';
            continue;
        }
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i)
            platform::appendUtf8(out, c.chars[i]);
    }
    return out;
}

// The child starts from a small fixed environment, not the test's own, so that a developer's
// NO_COLOR, LINES/COLUMNS (which curses programs prefer to the window size), LC_ALL or
// QUILLORY_PRINTER cannot change what a test sees.
std::vector<std::string> childEnvironment(const PtyOptions& options)
{
    std::vector<std::string> env;
    const char* path = std::getenv("PATH");
    env.push_back(std::string("PATH=") + (path ? path : "/usr/local/bin:/usr/bin:/bin"));
    for (const char* name :
         {"HOME", "TERMINFO", "TERMINFO_DIRS", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name))
            env.push_back(std::string(name) + "=" + value);
    }
    env.push_back("TERM=xterm-256color");
    env.push_back("LANG=C.UTF-8");
    if (PtyTerminal::commonEntry)
        env.push_back(PtyTerminal::commonEntry);

    auto remove = [&env](std::string_view name) {
        std::erase_if(env, [name](const std::string& e) {
            return e.size() > name.size() && e.compare(0, name.size(), name) == 0 &&
                   e[name.size()] == '=';
        });
    };
    for (const std::string& name : options.unset)
        remove(name);
    for (const std::string& entry : options.env) {
        auto eq = entry.find('=');
        if (eq == std::string::npos)
            throw std::invalid_argument("environment entry without '=': " + entry);
        remove(std::string_view(entry).substr(0, eq));
        env.push_back(entry);
    }
    return env;
}

std::vector<char*> cStrings(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (std::string& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

[[noreturn]] void runChild(const std::vector<char*>& argv, const std::vector<char*>& envp,
                           const std::string& workDir)
{
    // Dispositions and the mask survive exec; the program must start as from a shell.
    for (int sig = 1; sig < NSIG; ++sig)
        signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    if (!workDir.empty() && chdir(workDir.c_str()) != 0) {
        dprintf(2, "cannot enter %s: %s\n", workDir.c_str(), std::strerror(errno));
        _exit(127);
    }
    execvpe(argv[0], argv.data(), envp.data());
    dprintf(2, "cannot start %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
}

// The cursor mode (DECTCEM, CSI ? 25 h / l) that the last such sequence in the bytes set, if
// any. Only sequences that end in the bytes count.
std::optional<bool> lastCursorMode(std::string_view bytes)
{
    std::optional<bool> mode;
    for (std::size_t at = bytes.find("\x1b[?"); at != std::string_view::npos;
         at = bytes.find("\x1b[?", at + 1)) {
        std::size_t end = bytes.find_first_not_of("0123456789;", at + 3);
        if (end == std::string_view::npos || (bytes[end] != 'h' && bytes[end] != 'l'))
            continue;
        std::string_view params = bytes.substr(at + 3, end - at - 3);
        for (std::size_t from = 0; from <= params.size();) {
            std::size_t semi = std::min(params.find(';', from), params.size());
            if (params.substr(from, semi - from) == "25")
                mode = bytes[end] == 'h';
            from = semi + 1;
        }
    }
    return mode;
}

}  // namespace

struct VtermHooks {
    static int setTermProp(VTermProp prop, VTermValue* value, void* user)
    {
        auto* t = static_cast<PtyTerminal*>(user);
        switch (prop) {
        case VTERM_PROP_ALTSCREEN: t->altScreen_ = value->boolean != 0; break;
        case VTERM_PROP_CURSORVISIBLE:
            // libvterm also restores the cursor's visibility with the saved cursor (DECRC,
            // and leaving the 1049 alternate screen), which xterm and the VT manuals do not:
            // ncurses saves the cursor around setting a scroll region while it is hidden, and
            // the cursor would then read as hidden after the program had shown it. feed()
            // follows DECTCEM itself instead.
            break;
        case VTERM_PROP_MOUSE:
            switch (value->number) {
            case VTERM_PROP_MOUSE_CLICK: t->mouseMode_ = MouseMode::Click; break;
            case VTERM_PROP_MOUSE_DRAG: t->mouseMode_ = MouseMode::Drag; break;
            case VTERM_PROP_MOUSE_MOVE: t->mouseMode_ = MouseMode::Move; break;
            default: t->mouseMode_ = MouseMode::None; break;
            }
            break;
        case VTERM_PROP_TITLE:
            t->titleSet_ = true;
            t->title_ = value->string ? value->string : "";
            break;
        default: break;
        }
        return 1;
    }

    // Answers to the program's queries (cursor position, device attributes) go back to it,
    // as a real terminal's would.
    static void reply(const char* bytes, size_t len, void* user)
    {
        auto* t = static_cast<PtyTerminal*>(user);
        if (t->master_ >= 0 && write(t->master_, bytes, len) < 0) {
            // The program has gone; nobody is left to read the answer.
        }
    }
};

namespace key {
std::string alt(char c) { return std::string("\x1b") + c; }
}  // namespace key

namespace mouse {
namespace {
std::string report(int code, int x, int y, char final)
{
    return "\x1b[<" + std::to_string(code) + ";" + std::to_string(x + 1) + ";" +
           std::to_string(y + 1) + final;
}
}  // namespace
std::string press(int x, int y, Button button) { return report(button, x, y, 'M'); }
std::string release(int x, int y, Button button) { return report(button, x, y, 'm'); }
std::string drag(int x, int y) { return report(32, x, y, 'M'); }
std::string wheelUp(int x, int y) { return report(64, x, y, 'M'); }
std::string wheelDown(int x, int y) { return report(65, x, y, 'M'); }
std::string wheelLeft(int x, int y) { return report(66, x, y, 'M'); }
std::string wheelRight(int x, int y) { return report(67, x, y, 'M'); }
std::string click(int x, int y) { return press(x, y) + release(x, y); }
}  // namespace mouse

PtyTerminal::PtyTerminal(std::vector<std::string> argv, PtyOptions options)
    : cols_(options.cols), rows_(options.rows)
{
    if (argv.empty())
        throw std::invalid_argument("PtyTerminal needs a program to run");
    // Everything the child needs is built before fork.
    std::vector<std::string> env = childEnvironment(options);
    std::vector<char*> envp = cStrings(env);
    std::vector<char*> args = cStrings(argv);

    vt_ = vterm_new(rows_, cols_);
    vterm_set_utf8(vt_, 1);
    vtScreen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(vtScreen_, 1);
    static const VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks c{};
        c.settermprop = &VtermHooks::setTermProp;
        return c;
    }();
    vterm_screen_set_callbacks(vtScreen_, &callbacks, this);
    vterm_output_set_callback(vt_, &VtermHooks::reply, this);
    vterm_screen_reset(vtScreen_, 1);

    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols_);
    ws.ws_row = static_cast<unsigned short>(rows_);
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ < 0) {
        int error = errno;
        vterm_free(vt_);
        throw std::runtime_error(std::string("forkpty: ") + std::strerror(error));
    }
    if (pid_ == 0)
        runChild(args, envp, options.workDir);

    // Non-blocking, so that send() can drain output while the program is not reading its
    // input; close-on-exec, so that a second terminal's child does not hold this one open.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
}

PtyTerminal::~PtyTerminal()
{
    if (!end_.ended && pid_ > 0) {
        // The whole process group: a child's own children must not outlive the test either.
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        reap(true);
    }
    if (end_.signal == SIGABRT && whenAborted)
        whenAborted(output_);
    if (master_ >= 0)
        close(master_);
    vterm_free(vt_);
}

void PtyTerminal::feed(const char* bytes, std::size_t len)
{
    // A sequence may have begun in the bytes of an earlier read.
    std::size_t from = output_.size() - std::min<std::size_t>(output_.size(), 32);
    output_.append(bytes, len);
    if (auto visible = lastCursorMode(std::string_view(output_).substr(from)))
        cursorVisible_ = *visible;
    vterm_input_write(vt_, bytes, len);
}

bool PtyTerminal::readOnce(int timeoutMs)
{
    if (master_ < 0 || eof_)
        return false;
    pollfd p{master_, POLLIN, 0};
    int n = poll(&p, 1, timeoutMs);
    if (n <= 0)
        return false;
    char buf[65536];
    ssize_t got = read(master_, buf, sizeof buf);
    if (got > 0) {
        feed(buf, static_cast<std::size_t>(got));
        return true;
    }
    // Linux answers EIO once no process holds the terminal open any more.
    if (got == 0 || (errno != EAGAIN && errno != EINTR))
        eof_ = true;
    return false;
}

void PtyTerminal::send(std::string_view bytes)
{
    if (master_ < 0)
        throw std::logic_error("send after hangUp");
    auto deadline = after(5000);
    while (!bytes.empty()) {
        ssize_t put = write(master_, bytes.data(), bytes.size());
        if (put > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(put));
            continue;
        }
        if (put < 0 && errno != EAGAIN && errno != EINTR)
            throw std::runtime_error(std::string("write to pty: ") + std::strerror(errno));
        // The input queue is full: let the program's output flow so that it can get on.
        if (msLeft(deadline) == 0)
            throw std::runtime_error("the program read no input for 5 s");
        pollfd p{master_, POLLIN | POLLOUT, 0};
        poll(&p, 1, msLeft(deadline));
        if (p.revents & POLLIN)
            readOnce(0);
    }
}

void PtyTerminal::pump(int ms)
{
    auto deadline = after(ms);
    while (!eof_ && master_ >= 0 && msLeft(deadline) > 0)
        readOnce(msLeft(deadline));
}

bool PtyTerminal::waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    auto deadline = after(timeoutMs);
    for (;;) {
        if (condition())
            return true;
        // Once the program is gone the screen cannot change any more.
        if (eof_ || master_ < 0 || msLeft(deadline) == 0)
            return false;
        readOnce(msLeft(deadline));
    }
}

bool PtyTerminal::waitFor(std::string_view text, int timeoutMs)
{
    return waitFor([&] { return find(text).has_value(); }, timeoutMs);
}

bool PtyTerminal::waitStable(int quietMs, int timeoutMs)
{
    auto deadline = after(timeoutMs);
    auto quietUntil = after(quietMs);
    for (;;) {
        if (eof_ || master_ < 0 || msLeft(quietUntil) == 0)
            return true;
        if (msLeft(deadline) == 0)
            return false;
        if (readOnce(std::min(msLeft(quietUntil), msLeft(deadline))))
            quietUntil = after(quietMs);
    }
}

std::string PtyTerminal::row(int y) const
{
    if (y < 0 || y >= rows_)
        throw std::out_of_range("row " + std::to_string(y));
    return rowText(vtScreen_, y, cols_, nullptr);
}

std::string PtyTerminal::text(int x, int y, int len) const
{
    if (y < 0 || y >= rows_ || x < 0 || len < 0 || x + len > cols_)
        throw std::out_of_range("text at " + std::to_string(x) + "," + std::to_string(y) + " of " +
                                std::to_string(len));
    std::vector<std::size_t> starts;
    std::string line = rowText(vtScreen_, y, cols_, &starts);
    starts.push_back(line.size());  // where a cell past the last would start
    std::size_t from = starts[static_cast<std::size_t>(x)];
    std::size_t to = starts[static_cast<std::size_t>(x + len)];
    return line.substr(from, to - from);
}

Cell PtyTerminal::cell(int x, int y) const
{
    if (x < 0 || x >= cols_ || y < 0 || y >= rows_)
        throw std::out_of_range("cell " + std::to_string(x) + "," + std::to_string(y));
    VTermScreenCell c;
    vterm_screen_get_cell(vtScreen_, VTermPos{y, x}, &c);
    Cell out;
    if (c.chars[0] != 0 && c.chars[0] != static_cast<uint32_t>(-1))
        out.ch = c.chars[0];
    out.fg = toColour(c.fg);
    out.bg = toColour(c.bg);
    out.bold = c.attrs.bold != 0;
    out.reverse = c.attrs.reverse != 0;
    return out;
}

std::string PtyTerminal::screen() const
{
    std::string out;
    for (int y = 0; y < rows_; ++y) {
        if (y > 0)
            out += '\n';
        out += row(y);
    }
    return out;
}

std::optional<Pos> PtyTerminal::find(std::string_view needle) const
{
    for (int y = 0; y < rows_; ++y) {
        std::vector<std::size_t> starts;
        std::string line = rowText(vtScreen_, y, cols_, &starts);
        std::size_t at = line.find(needle);
        if (at == std::string::npos)
            continue;
        // The last cell that starts at or before the match's first byte.
        auto cellAt = std::upper_bound(starts.begin(), starts.end(), at) - starts.begin() - 1;
        return Pos{static_cast<int>(cellAt), y};
    }
    return std::nullopt;
}

Pos PtyTerminal::cursor() const
{
    VTermPos p{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return Pos{p.col, p.row};
}

std::optional<termios> PtyTerminal::lineSettings() const
{
    // On Linux the master reports the slave's settings, even after the program has gone.
    termios t{};
    if (master_ < 0 || tcgetattr(master_, &t) != 0)
        return std::nullopt;
    return t;
}

bool PtyTerminal::restored() const
{
    auto t = lineSettings();
    return !altScreen_ && cursorVisible_ && mouseMode_ == MouseMode::None && t &&
           (t->c_lflag & ICANON) && (t->c_lflag & ECHO);
}

std::string PtyTerminal::terminalState() const
{
    std::ostringstream os;
    os << "alternate screen " << (altScreen_ ? "on" : "off") << ", cursor "
       << (cursorVisible_ ? "shown" : "hidden") << ", mouse " << mouseMode_ << ", ";
    if (auto t = lineSettings())
        os << "ICANON " << ((t->c_lflag & ICANON) ? "on" : "off") << ", ECHO "
           << ((t->c_lflag & ECHO) ? "on" : "off");
    else
        os << "line settings unknown (pty closed)";
    return os.str();
}

void PtyTerminal::resize(int cols, int rows)
{
    cols_ = cols;
    rows_ = rows;
    vterm_set_size(vt_, rows_, cols_);
    if (master_ >= 0) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(cols_);
        ws.ws_row = static_cast<unsigned short>(rows_);
        ioctl(master_, TIOCSWINSZ, &ws);
    }
    // The kernel signals the foreground group itself; this reaches a child that left it.
    sendSignal(SIGWINCH);
}

void PtyTerminal::sendSignal(int sig)
{
    if (!end_.ended && pid_ > 0)
        kill(pid_, sig);
}

void PtyTerminal::hangUp()
{
    if (master_ >= 0)
        close(master_);
    master_ = -1;
    eof_ = true;
}

bool PtyTerminal::reap(bool block)
{
    if (end_.ended)
        return true;
    int st = 0;
    pid_t r;
    do
        r = waitpid(pid_, &st, block ? 0 : WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r != pid_)
        return false;
    end_.ended = true;
    if (WIFEXITED(st))
        end_.status = WEXITSTATUS(st);
    else if (WIFSIGNALED(st))
        end_.signal = WTERMSIG(st);
    return true;
}

ProcessEnd PtyTerminal::waitExit(int timeoutMs)
{
    auto deadline = after(timeoutMs);
    while (!reap(false)) {
        if (msLeft(deadline) == 0)
            return end_;
        // Keep reading meanwhile: a program blocked on a full pty would never end. The short
        // slices are only how often the exit is looked for.
        int slice = std::min(10, msLeft(deadline));
        if (eof_ || master_ < 0)
            poll(nullptr, 0, slice);
        else
            readOnce(slice);
    }
    // What the program wrote before it ended (its last restore sequences) may still be on its
    // way through the pty; all of it has arrived when reading reports the end. A process of
    // its own that it left holding the terminal would delay that for ever, hence the bound.
    auto quietUntil = after(100);
    while (!eof_ && master_ >= 0 && msLeft(quietUntil) > 0) {
        if (readOnce(msLeft(quietUntil)))
            quietUntil = after(100);
    }
    return end_;
}

std::ostream& operator<<(std::ostream& os, const Colour& c)
{
    switch (c.kind) {
    case Colour::Kind::Default: return os << "default";
    case Colour::Kind::Indexed: return os << "index " << c.index;
    case Colour::Kind::Rgb:
        return os << "rgb(" << int(c.red) << "," << int(c.green) << "," << int(c.blue) << ")";
    }
    return os;
}

std::ostream& operator<<(std::ostream& os, const Cell& c)
{
    std::string ch;
    platform::appendUtf8(ch, c.ch);
    return os << "'" << ch << "' U+" << std::hex << std::uppercase << uint32_t(c.ch) << std::dec
              << " fg " << c.fg << " bg " << c.bg << (c.bold ? " bold" : "")
              << (c.reverse ? " reverse" : "");
}

std::ostream& operator<<(std::ostream& os, const Pos& p)
{
    return os << "(" << p.x << "," << p.y << ")";
}

std::ostream& operator<<(std::ostream& os, const ProcessEnd& e)
{
    if (!e.ended)
        return os << "still running";
    if (e.status)
        return os << "exited with status " << *e.status;
    if (e.signal)
        return os << "killed by signal " << *e.signal << " (" << strsignal(*e.signal) << ")";
    return os << "ended";
}

std::ostream& operator<<(std::ostream& os, MouseMode m)
{
    switch (m) {
    case MouseMode::None: return os << "none";
    case MouseMode::Click: return os << "click";
    case MouseMode::Drag: return os << "drag";
    case MouseMode::Move: return os << "move";
    }
    return os;
}

}  // namespace e2e
