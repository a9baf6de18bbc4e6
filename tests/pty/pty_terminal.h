#pragma once
// A program run in a pseudo-terminal whose output is read by a real terminal emulator
// (libvterm), so that tests see the screen as a user's xterm would show it.

#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace e2e {

// Keys as xterm sends them in its normal (not application) cursor-key mode.
namespace key {
inline constexpr std::string_view Esc = "\x1b";
inline constexpr std::string_view Enter = "\r";
inline constexpr std::string_view Tab = "\t";
inline constexpr std::string_view Space = " ";
inline constexpr std::string_view Up = "\x1b[A";
inline constexpr std::string_view Down = "\x1b[B";
inline constexpr std::string_view Right = "\x1b[C";
inline constexpr std::string_view Left = "\x1b[D";
inline constexpr std::string_view Home = "\x1b[H";
inline constexpr std::string_view End = "\x1b[F";
inline constexpr std::string_view PgUp = "\x1b[5~";
inline constexpr std::string_view PgDn = "\x1b[6~";
inline constexpr std::string_view CtrlPgUp = "\x1b[5;5~";
inline constexpr std::string_view CtrlPgDn = "\x1b[6;5~";
inline constexpr std::string_view CtrlLeft = "\x1b[1;5D";
inline constexpr std::string_view CtrlRight = "\x1b[1;5C";
inline constexpr std::string_view F1 = "\x1bOP";
inline constexpr std::string_view F3 = "\x1bOR";
inline constexpr std::string_view F7 = "\x1b[18~";
inline constexpr std::string_view F10 = "\x1b[21~";

// Alt-c: xterm's default (metaSendsEscape) sends ESC before the letter.
std::string alt(char c);
}  // namespace key

// SGR (1006) mouse reports. Coordinates are 0-based cells; the reports carry them 1-based.
namespace mouse {
enum Button { Left = 0, Middle = 1, Right = 2 };
std::string press(int x, int y, Button button = Left);
std::string release(int x, int y, Button button = Left);
// Motion with the left button held, as button-motion tracking (1002) reports it.
std::string drag(int x, int y);
std::string wheelUp(int x, int y);
std::string wheelDown(int x, int y);
// The sideways wheel: buttons 66 and 67.
std::string wheelLeft(int x, int y);
std::string wheelRight(int x, int y);
// A left press and release at one cell.
std::string click(int x, int y);
}  // namespace mouse

struct Colour {
    enum class Kind { Default, Indexed, Rgb };
    Kind kind = Kind::Default;
    int index = -1;                             // palette index, for Indexed
    std::uint8_t red = 0, green = 0, blue = 0;  // for Rgb

    static Colour defaultColour() { return {}; }
    static Colour indexed(int i) { return {Kind::Indexed, i, 0, 0, 0}; }
    static Colour rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        return {Kind::Rgb, -1, r, g, b};
    }
    friend bool operator==(const Colour&, const Colour&) = default;
};
std::ostream& operator<<(std::ostream& os, const Colour& c);

struct Cell {
    char32_t ch = U' ';  // an empty cell reads as a space
    Colour fg, bg;
    bool bold = false;
    bool reverse = false;
    friend bool operator==(const Cell&, const Cell&) = default;
};
std::ostream& operator<<(std::ostream& os, const Cell& c);

struct Pos {
    int x = 0, y = 0;
    friend bool operator==(const Pos&, const Pos&) = default;
};
std::ostream& operator<<(std::ostream& os, const Pos& p);

// How the child ended, as waitExit saw it.
struct ProcessEnd {
    bool ended = false;         // false: still running when the wait ran out
    std::optional<int> status;  // exit status, when it exited
    std::optional<int> signal;  // terminating signal, when a signal killed it

    bool exitedWith(int s) const { return status == s; }
    bool killedBy(int sig) const { return signal == sig; }
};
std::ostream& operator<<(std::ostream& os, const ProcessEnd& e);

enum class MouseMode { None, Click, Drag, Move };
std::ostream& operator<<(std::ostream& os, MouseMode m);

// The child's environment is PATH, HOME, TERMINFO, TERMINFO_DIRS and the sanitizers' options
// taken from the test's, then TERM=xterm-256color and LANG=C.UTF-8 (and
// PtyTerminal::commonEntry), then these changes.
struct PtyOptions {
    int cols = 80;
    int rows = 25;
    std::string workDir{};  // empty: the test process's own
    // "NAME=value" entries added to (or replacing in) the child's environment.
    std::vector<std::string> env{};
    // Names removed from the child's environment, TERM or LANG included.
    std::vector<std::string> unset{};
};

class PtyTerminal {
public:
    // Starts argv[0] (looked up on PATH) in a new pseudo-terminal. Throws std::runtime_error
    // when the pty cannot be made; a program that cannot be started exits with status 127.
    explicit PtyTerminal(std::vector<std::string> argv, PtyOptions options = {});
    ~PtyTerminal();
    // Set by a program that starts terminals: a "NAME=value" entry for every child's
    // environment (before the options' own changes), and what to do with the output of a
    // child that ended by an abort, told when its terminal goes.
    static inline const char* commonEntry = nullptr;
    static inline void (*whenAborted)(const std::string& output) = nullptr;
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    // Input, written to the program as typed.
    void send(std::string_view bytes);

    // Output. Every wait reads what the program writes into the emulator; the waits that
    // take a condition return as soon as it holds, and false when the time ran out.
    void pump(int ms);
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000);
    bool waitFor(std::string_view text, int timeoutMs = 5000);  // text anywhere on one row
    bool waitStable(int quietMs = 150, int timeoutMs = 5000);   // no output for quietMs
    const std::string& output() const { return output_; }       // every byte written so far

    // The screen as the emulator holds it.
    int cols() const { return cols_; }
    int rows() const { return rows_; }
    std::string row(int y) const;  // UTF-8, trailing blanks kept
    std::string text(int x, int y, int len) const;
    Cell cell(int x, int y) const;
    std::string screen() const;  // all rows, joined by newlines, for failure messages
    std::optional<Pos> find(std::string_view text) const;  // first cell of its first match
    Pos cursor() const;

    // Terminal state that the program set through escape sequences.
    bool alternateScreen() const { return altScreen_; }
    bool cursorVisible() const { return cursorVisible_; }
    MouseMode mouseMode() const { return mouseMode_; }
    bool titleSet() const { return titleSet_; }
    const std::string& title() const { return title_; }
    // Alternate screen off, cursor shown, mouse reporting off, and the pty's line settings
    // canonical with echo. Needs the pty, so not after hangUp().
    bool restored() const;
    std::string terminalState() const;  // the above in words, for failure messages

    // The process.
    pid_t pid() const { return pid_; }
    void resize(int cols, int rows);
    void sendSignal(int sig);
    void hangUp();  // closes the pty, as a terminal window that is closed does
    ProcessEnd waitExit(int timeoutMs = 5000);

private:
    bool readOnce(int timeoutMs);
    void feed(const char* bytes, std::size_t len);
    bool reap(bool block);
    std::optional<termios> lineSettings() const;
    friend struct VtermHooks;  // libvterm's callbacks, whose types stay in the .cpp

    pid_t pid_ = -1;
    int master_ = -1;
    bool eof_ = false;
    ProcessEnd end_;
    int cols_, rows_;
    VTerm* vt_ = nullptr;
    VTermScreen* vtScreen_ = nullptr;
    std::string output_;

    bool altScreen_ = false;
    bool cursorVisible_ = true;
    MouseMode mouseMode_ = MouseMode::None;
    bool titleSet_ = false;
    std::string title_;
};

}  // namespace e2e
