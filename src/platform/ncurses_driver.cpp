#include "platform/ncurses_driver.h"

// The curses macros (clear, erase, timeout, ...) would collide with ordinary names.
#define NCURSES_NOMACROS
#include <curses.h>

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/bios_keys.h"
#include "platform/colour_map.h"
#include "platform/cp437.h"
#include "platform/input_decoder.h"
#include "platform/process_exit.h"
#include "platform/screen_writer.h"
#include "platform/terminal_restore.h"
#include "platform/terminfo_codes.h"

// Last: it defines every terminfo capability name (lines, columns, hangup, ...) as a macro.
#include <term.h>

namespace platform {

namespace {

namespace b = bios;

// We do not use the library's mouse support: its button-state handling and click timing are
// not what the framework wants. Button-event tracking with SGR reports, decoded by us.
constexpr char kMouseOn[] = "\x1b[?1002h\x1b[?1006h";
constexpr int kDefaultEscDelayMs = 25;

struct KeyCodeEntry {
    int code;
    std::uint16_t key;
};
const KeyCodeEntry kKeyCodes[] = {
    {KEY_UP, b::Up}, {KEY_DOWN, b::Down}, {KEY_LEFT, b::Left}, {KEY_RIGHT, b::Right},
    {KEY_HOME, b::Home}, {KEY_END, b::End}, {KEY_PPAGE, b::PgUp}, {KEY_NPAGE, b::PgDn},
    {KEY_IC, b::Ins}, {KEY_DC, b::Del},
    // The keypad's corners, as some entries name them (ka1, ka3, kc1, kc3).
    {KEY_A1, b::Home}, {KEY_A3, b::PgUp}, {KEY_C1, b::End}, {KEY_C3, b::PgDn},
    {KEY_BACKSPACE, b::Back}, {KEY_ENTER, b::Enter}, {KEY_BTAB, b::ShiftTab},
    // Shifted cursor keys: the BIOS gives them the plain codes (the shift state is apart).
    {KEY_SLEFT, b::Left}, {KEY_SRIGHT, b::Right}, {KEY_SR, b::Up}, {KEY_SF, b::Down},
    {KEY_SHOME, b::Home}, {KEY_SEND, b::End}, {KEY_SPREVIOUS, b::PgUp},
    {KEY_SNEXT, b::PgDn}, {KEY_SIC, b::ShiftIns}, {KEY_SDC, b::ShiftDel},
    {KEY_F(1), b::F1}, {KEY_F(2), b::F2}, {KEY_F(3), b::F3}, {KEY_F(4), b::F4},
    {KEY_F(5), b::F5}, {KEY_F(6), b::F6}, {KEY_F(7), b::F7}, {KEY_F(8), b::F8},
    {KEY_F(9), b::F9}, {KEY_F(10), b::F10}, {KEY_F(11), b::F11}, {KEY_F(12), b::F12},
};

// colour_map counts colours as terminals do; so does curses.
static_assert(COLOR_BLACK == ansi::Black && COLOR_RED == ansi::Red && COLOR_GREEN == ansi::Green &&
              COLOR_YELLOW == ansi::Yellow && COLOR_BLUE == ansi::Blue &&
              COLOR_MAGENTA == ansi::Magenta && COLOR_CYAN == ansi::Cyan &&
              COLOR_WHITE == ansi::White);

const cchar_t* lineGlyph(LineGlyph g)
{
    switch (g) {
    case LineGlyph::None: return nullptr;
    case LineGlyph::ULCorner: return WACS_ULCORNER;
    case LineGlyph::URCorner: return WACS_URCORNER;
    case LineGlyph::LLCorner: return WACS_LLCORNER;
    case LineGlyph::LRCorner: return WACS_LRCORNER;
    case LineGlyph::LTee: return WACS_LTEE;
    case LineGlyph::RTee: return WACS_RTEE;
    case LineGlyph::TTee: return WACS_TTEE;
    case LineGlyph::BTee: return WACS_BTEE;
    case LineGlyph::Plus: return WACS_PLUS;
    case LineGlyph::HLine: return WACS_HLINE;
    case LineGlyph::VLine: return WACS_VLINE;
    case LineGlyph::Block: return WACS_BLOCK;
    case LineGlyph::CheckerBoard: return WACS_CKBOARD;
    case LineGlyph::TopLine: return WACS_S1;
    case LineGlyph::BottomLine: return WACS_S9;
    case LineGlyph::UpArrow: return WACS_UARROW;
    case LineGlyph::DownArrow: return WACS_DARROW;
    case LineGlyph::LeftArrow: return WACS_LARROW;
    case LineGlyph::RightArrow: return WACS_RARROW;
    case LineGlyph::Diamond: return WACS_DIAMOND;
    case LineGlyph::Bullet: return WACS_BULLET;
    case LineGlyph::Degree: return WACS_DEGREE;
    case LineGlyph::PlusMinus: return WACS_PLMINUS;
    case LineGlyph::LessEqual: return WACS_LEQUAL;
    case LineGlyph::GreaterEqual: return WACS_GEQUAL;
    case LineGlyph::Pi: return WACS_PI;
    case LineGlyph::Sterling: return WACS_STERLING;
    }
    return nullptr;
}

bool hasString(const char* capability)
{
    const char* s = tigetstr(capability);
    return s != nullptr && s != reinterpret_cast<const char*>(-1);
}

class NcursesDriver final : public TerminalDriver {
public:
    NcursesDriver(SCREEN* screen, bool unicode, ColourDepth colours);
    ~NcursesDriver() override;
    NcursesDriver(const NcursesDriver&) = delete;
    NcursesDriver& operator=(const NcursesDriver&) = delete;

    int width() const override { return width_; }
    int height() const override { return height_; }
    void flush(const ScreenBuffer& screen) override;
    void setCursor(int x, int y, bool visible) override;
    InputEvent read(int timeoutMs) override;
    std::uint64_t nowMs() override;
    bool monochrome() const override { return colours_ == ColourDepth::Mono; }

private:
    struct Glyph {
        wchar_t ch = L' ';
        attr_t attrs = A_NORMAL;
    };
    void buildGlyphs(bool unicode);
    TerminalCodes terminalCodes() const;
    void placeCursor();
    void send(const std::string& bytes);
    void updateSize();
    void resume();
    bool inputClosed(int readErrno) const;
    bool catchUpWithSize();
    void waitForInput(int timeoutMs);
    InputEvent deliver();

    SCREEN* screen_;
    bool unicode_;  // the locale is UTF-8
    ColourDepth colours_;
    int width_ = 0;
    int height_ = 0;
    std::array<Glyph, 256> glyphs_{};
    // The screen is written by our own writer, not by the library's refresh: it sends each
    // update in one write and uses the terminal's scrolling for a moved band of rows.
    ScreenWriter writer_;
    bool shownValid_ = false;  // false: the next flush repaints everything

    int cursorX_ = 0;
    int cursorY_ = 0;
    bool cursorVisible_ = false;

    InputDecoder decoder_;
    std::vector<InputEvent> decoded_;
    std::deque<InputEvent> pending_;
    bool hungUp_ = false;
    // SIGWINCH is blocked but while waitForInput waits: see read().
    sigset_t waitMask_{};
    bool unblockWinchAtEnd_ = false;
};

NcursesDriver::NcursesDriver(SCREEN* screen, bool unicode, ColourDepth colours)
    : screen_(screen), unicode_(unicode), colours_(colours), writer_(TerminalCodes{}), decoder_(get_escdelay())
{
    // Keys arrive one by one, unechoed. cbreak keeps ISIG, so Ctrl-C and Ctrl-Z still send
    // their signals (which the guards turn into a clean exit and a clean suspend).
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    // Lets the library use the terminal's own scrolling and line insertion when a region moves.
    idlok(stdscr, TRUE);
    leaveok(stdscr, TRUE);
    curs_set(0);

    // Ctrl-S and Ctrl-Q are keys, not flow control; Ctrl-V and Ctrl-O likewise (IEXTEN).
    termios modes{};
    if (::tcgetattr(STDIN_FILENO, &modes) == 0) {
        modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
        modes.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
        def_prog_mode();  // so that the library's own mode switches keep these settings
    }

    // The xterm entries name "ESC [ <" as the mouse key; the library would swallow our SGR
    // reports. With the key turned off the bytes reach the decoder.
    keyok(KEY_MOUSE, FALSE);

    for (const auto& k : kKeyCodes)
        decoder_.mapKeyCode(k.code, k.key);
    for (const auto& ext : extendedKeyNames()) {
        if (!hasString(ext.name))
            continue;
        const int code = key_defined(tigetstr(ext.name));
        if (code > 0)
            decoder_.mapKeyCode(code, ext.key);
    }

    sigset_t winch, before;
    sigemptyset(&winch);
    sigaddset(&winch, SIGWINCH);
    ::sigprocmask(SIG_BLOCK, &winch, &before);
    unblockWinchAtEnd_ = !sigismember(&before, SIGWINCH);
    waitMask_ = before;
    sigdelset(&waitMask_, SIGWINCH);

    buildGlyphs(unicode);
    writer_ = ScreenWriter(terminalCodes());
    updateSize();
    wnoutrefresh(stdscr);
    doupdate();
    // After the library's own start-up output has gone out. Should it fail, the program
    // still works by keyboard.
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, kMouseOn, sizeof kMouseOn - 1);
}

NcursesDriver::~NcursesDriver()
{
    restoreTerminal();
    delscreen(screen_);
    if (unblockWinchAtEnd_) {
        sigset_t winch;
        sigemptyset(&winch);
        sigaddset(&winch, SIGWINCH);
        ::sigprocmask(SIG_UNBLOCK, &winch, nullptr);
    }
}

void NcursesDriver::buildGlyphs(bool unicode)
{
    const bool hasLineDrawing = hasString("acsc");
    for (int i = 0; i < 256; ++i) {
        const auto byte = static_cast<std::uint8_t>(i);
        Glyph& g = glyphs_[byte];
        if (unicode) {
            const auto wc = static_cast<wchar_t>(cp437ToUnicode(byte));
            // A glyph the locale does not know, or shows twice as wide, would shift the row.
            if (::wcwidth(wc) == 1) {
                g.ch = wc;
                continue;
            }
        }
        const Cp437Fallback fb = cp437Fallback(byte);
        g.ch = static_cast<wchar_t>(fb.ascii);
        g.attrs = A_NORMAL;
        if (const cchar_t* acs = lineGlyph(fb.line); acs && hasLineDrawing) {
            wchar_t wch[CCHARW_MAX + 1] = {};
            attr_t attrs = 0;
            short pair = 0;
            if (getcchar(acs, wch, &attrs, &pair, nullptr) == OK && wch[0] != 0) {
                g.ch = wch[0];
                g.attrs = attrs & A_ALTCHARSET;
            }
        }
    }
}

TerminalCodes NcursesDriver::terminalCodes() const
{
    std::array<std::string, 256> glyphBytes;
    std::array<bool, 256> alt{};
    for (std::size_t i = 0; i < 256; ++i) {
        const Glyph& g = glyphs_[i];
        char bytes[MB_LEN_MAX];
        std::mbstate_t state{};
        const std::size_t n = std::wcrtomb(bytes, g.ch, &state);
        glyphBytes[i] = n == static_cast<std::size_t>(-1) ? std::string("?") : std::string(bytes, n);
        alt[i] = (g.attrs & A_ALTCHARSET) != 0;
    }
    TerminalCodes codes = terminfoCodes(colours_, glyphBytes, alt);
    codes.unicode = unicode_;
    return codes;
}

void NcursesDriver::send(const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{STDOUT_FILENO, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else if (!(n < 0 && errno == EINTR)) {
            // The terminal has gone; reading will find out and end the program.
            return;
        }
    }
}

void NcursesDriver::flush(const ScreenBuffer& screen)
{
    if (!shownValid_)
        writer_.invalidate();
    shownValid_ = true;
    send(writer_.update(screen, cursorVisible_, cursorX_, cursorY_));
}

void NcursesDriver::placeCursor()
{
    // Only shown or hidden here: the screen writer moves it at the next flush, and it must
    // not be moved behind the writer's back, which keeps track of where it stands.
    curs_set(cursorVisible_ ? 1 : 0);
}

void NcursesDriver::setCursor(int x, int y, bool visible)
{
    if (x == cursorX_ && y == cursorY_ && visible == cursorVisible_)
        return;
    cursorX_ = x;
    cursorY_ = y;
    cursorVisible_ = visible;
    placeCursor();
}

void NcursesDriver::updateSize()
{
    width_ = getmaxx(stdscr);
    height_ = getmaxy(stdscr);
    if (width_ < 0)
        width_ = 0;
    if (height_ < 0)
        height_ = 0;
    shownValid_ = false;
}

void NcursesDriver::resume()
{
    // The terminal was left and re-entered behind the library's back: it must not trust
    // what it thinks is on screen, nor the cursor and keypad modes it thinks it set.
    clearok(curscr, TRUE);
    shownValid_ = false;
    keypad(stdscr, FALSE);
    keypad(stdscr, TRUE);
    curs_set(cursorVisible_ ? 0 : 1);
    curs_set(cursorVisible_ ? 1 : 0);
}

bool NcursesDriver::inputClosed(int readErrno) const
{
    if (readErrno == EIO || readErrno == EBADF)
        return true;
    // A timeout and a hung-up terminal both give ERR; the terminal tells them apart.
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0)
        return false;
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
        return true;
    // Readable with nothing to read is end of file.
    int available = 0;
    return (p.revents & POLLIN) && ::ioctl(STDIN_FILENO, FIONREAD, &available) == 0 &&
           available == 0;
}

// The library notices a new size only when its SIGWINCH handler interrupts its own wait, which
// it never does here (see read()); so the size is compared before each wait.
bool NcursesDriver::catchUpWithSize()
{
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0)
        return false;
    if (ws.ws_row == LINES && ws.ws_col == COLS)
        return false;
    resizeterm(ws.ws_row, ws.ws_col);
    return true;
}

void NcursesDriver::waitForInput(int timeoutMs)
{
    pollfd p{STDIN_FILENO, POLLIN, 0};
    timespec ts{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    ::ppoll(&p, 1, timeoutMs < 0 ? nullptr : &ts, &waitMask_);
}

InputEvent NcursesDriver::deliver()
{
    for (InputEvent& e : decoded_) {
        if (e.type == InputEvent::Type::Mouse) {
            // A report from beyond the last column (a terminal wider than it said) stays on screen.
            e.x = std::clamp(e.x, 0, std::max(width_ - 1, 0));
            e.y = std::clamp(e.y, 0, std::max(height_ - 1, 0));
        }
        pending_.push_back(e);
    }
    decoded_.clear();
    InputEvent e = pending_.front();
    pending_.pop_front();
    return e;
}

InputEvent NcursesDriver::read(int timeoutMs)
{
    InputEvent closed;
    closed.type = InputEvent::Type::Hangup;
    if (hungUp_)
        return closed;
    if (!pending_.empty()) {
        InputEvent e = pending_.front();
        pending_.pop_front();
        return e;
    }

    const std::uint64_t start = nowMs();
    const std::uint64_t end = timeoutMs < 0 ? 0 : start + static_cast<std::uint64_t>(timeoutMs);
    for (;;) {
        if (takeResumedFlag()) {
            resume();
            InputEvent e;
            e.type = InputEvent::Type::Redraw;
            return e;
        }
        std::uint64_t now = nowMs();
        // A started key sequence is settled first, whatever the caller's timeout.
        int wait = decoder_.waitMs(now);
        if (wait < 0 && timeoutMs >= 0)
            wait = now >= end ? 0 : static_cast<int>(end - now);
        // A SIGWINCH that came just before the library's own wait began would go unseen until
        // the next key, leaving the screen drawn for the old size. So the library is only asked
        // for what it holds or what has arrived, and the waiting is done here by ppoll, the one
        // place where SIGWINCH gets through, after the size has been compared.
        wtimeout(stdscr, 0);
        errno = 0;
        wint_t ch = 0;
        int rc = wget_wch(stdscr, &ch);
        int readErrno = errno;
        if (rc == ERR && wait != 0 && !inputClosed(readErrno)) {
            // resizeterm queues KEY_RESIZE, which the next round takes.
            if (catchUpWithSize())
                continue;
            waitForInput(wait);
            errno = 0;
            rc = wget_wch(stdscr, &ch);
            readErrno = errno;
        }
        now = nowMs();
        if (rc == ERR) {
            if (inputClosed(readErrno)) {
                hungUp_ = true;
                return closed;
            }
            decoder_.expire(now, decoded_);
            if (decoded_.empty() && decoder_.waitMs(now) < 0 && timeoutMs >= 0 && now >= end) {
                InputEvent e;
                e.type = InputEvent::Type::Timeout;
                return e;
            }
        } else if (rc == KEY_CODE_YES && ch == KEY_RESIZE) {
            updateSize();
            // The library has resized stdscr, which marks it changed: its next read would
            // refresh that blank window over our screen. Refreshed now, before we repaint
            // everything, it stays quiet.
            clearok(curscr, TRUE);
            wnoutrefresh(stdscr);
            doupdate();
            decoder_.feed(RawInput::resize(), now, decoded_);
        } else if (rc == KEY_CODE_YES) {
            decoder_.feed(RawInput::keyCode(static_cast<int>(ch)), now, decoded_);
        } else {
            decoder_.feed(RawInput::character(static_cast<char32_t>(ch)), now, decoded_);
        }
        if (!decoded_.empty())
            return deliver();
    }
}

std::uint64_t NcursesDriver::nowMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
           static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

}  // namespace

std::unique_ptr<TerminalDriver> openNcursesTerminal(std::string& error)
{
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        error = "standard input and output must be a terminal";
        return nullptr;
    }
    // Only the character set matters here (UTF-8 or not, glyph widths): loading every other
    // category of the locale would cost a dozen file reads at each start.
    std::setlocale(LC_CTYPE, "");
    const bool unicode = std::string_view(nl_langinfo(CODESET)) == "UTF-8";

    // Checked apart first, with an error pointer: a failing newterm must not be what finds out
    // (and nothing may be sent to the terminal before we know it can be used).
    const char* termEnv = std::getenv("TERM");
    const std::string termName = termEnv && *termEnv ? termEnv : "(unset)";
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
        error = status == -1 ? "no terminfo database was found"
                             : "terminal type \"" + termName + "\" is not known to terminfo or cannot be used";
        return nullptr;
    }
    const bool addressable = hasString("cup");
    del_curterm(cur_term);
    if (!addressable) {
        error = "terminal type \"" + termName + "\" cannot position the cursor";
        return nullptr;
    }

    // Before the library starts, so that it leaves SIGTSTP (and SIGINT, SIGTERM) to us.
    installTerminalGuards();
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (!screen) {
        restoreTerminal();
        error = "the terminal \"" + termName + "\" could not be set up";
        return nullptr;
    }
    set_term(screen);
    clearScreenOnLeavingIfNoAlternateScreen();
    // The library's default wait for the rest of an escape sequence is a second; Esc should
    // answer at once. A user's ESCDELAY is kept.
    if (!std::getenv("ESCDELAY"))
        set_escdelay(kDefaultEscDelayMs);

    ColourDepth colours = ColourDepth::Mono;
    const char* noColor = std::getenv("NO_COLOR");
    if (!(noColor && *noColor) && has_colors()) {
        start_color();
        if (COLORS >= 16)
            colours = ColourDepth::Sixteen;
        else if (COLORS >= 8)
            colours = ColourDepth::Eight;
    }
    return std::make_unique<NcursesDriver>(screen, unicode, colours);
}

}  // namespace platform
