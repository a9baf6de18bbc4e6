#include "platform/tty_driver.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cwchar>
#include <limits>

#include "platform/bios_keys.h"
#include "platform/input_decoder.h"
#include "platform/process_exit.h"
#include "platform/screen_writer.h"
#include "platform/settings.h"
#include "platform/terminal_glyphs.h"
#include "platform/terminal_input.h"
#include "platform/terminal_restore.h"
#include "platform/terminal_setup.h"
#include "platform/terminfo_codes.h"
#include "platform/terminfo_keys.h"

namespace platform {

namespace {

// Built on the heap, not the stack: see ScreenWriter's constructor.
std::unique_ptr<TerminalCodes> terminalCodes(const TerminalSetup& setup)
{
    auto glyphs = std::make_unique<CodePageGlyphs>();
    codePageGlyphs(*glyphs, setup.unicode, setup.acsc);
    auto codes = std::make_unique<TerminalCodes>();
    terminfoCodes(*codes, setup.colours, glyphs->bytes, glyphs->alt);
    codes->unicode = setup.unicode;
    return codes;
}

class TtyDriver final : public TerminalDriver {
public:
    explicit TtyDriver(TerminalSetup setup);
    ~TtyDriver() override;
    TtyDriver(const TtyDriver&) = delete;
    TtyDriver& operator=(const TtyDriver&) = delete;

    int width() const override { return width_; }
    int height() const override { return height_; }
    using TerminalDriver::flush;
    void flush(const ScreenBuffer& screen, Area changed, MovedRows moved) override;
    void setCursor(int x, int y, bool visible) override;
    InputEvent read(int timeoutMs) override;
    std::uint64_t nowMs() override { return TerminalInput::nowMs(); }
    bool monochrome() const override { return setup_.colours == ColourDepth::Mono; }

private:
    void send(std::string_view bytes);
    void updateSize();
    void takeReports();
    void setScreenSequences();
    InputEvent readWithinIdleLimit(int timeoutMs);

    TerminalSetup setup_;
    int width_ = 0;
    int height_ = 0;
    // Each update goes out in one write, with the terminal's scrolling for a moved band of rows.
    ScreenWriter writer_;
    bool cursorShown_ = false;  // as the terminal was last told; hidden on entering
    int cursorX_ = 0;
    int cursorY_ = 0;
    bool cursorVisible_ = false;
    bool margins_ = false;           // left and right margins (DEC mode 69) on
    std::uint64_t lastInputMs_ = 0;  // the last key or mouse report, for the idle limit
    TerminalInput input_;
};

TtyDriver::TtyDriver(TerminalSetup setup)
    : setup_(std::move(setup)), writer_(std::move(*terminalCodes(setup_))),
      input_(setup_.escapeDelayMs)
{
    mapTerminfoKeys(input_.decoder());
    if (!setup_.unicode) {
        // Bytes of the upper half are characters of the locale's own 8-bit set.
        std::array<char32_t, 128> upper{};
        for (int i = 0; i < 128; ++i) {
            const wint_t wc = std::btowc(128 + i);
            upper[static_cast<std::size_t>(i)] = wc == WEOF ? 0 : static_cast<char32_t>(wc);
        }
        input_.decoder().useEightBitCharacters(upper);
    }
    // Text shown in another character set than CP437 can be searched for what it shows.
    input_.decoder().typeCharactersWithoutCp437(settings().charset != Charset::Cp437);
    enterProgramModes();
    updateSize();
    // Should it fail, the program finds out when it reads. The answer to the query comes
    // with the keys, whenever the terminal sends it; until then rows scroll at full width.
    send(setup_.enter + setup_.marginsQuery + setup_.repeatQuery);
}

TtyDriver::~TtyDriver() { restoreTerminal(); }

// A write that a signal cuts short goes on where it stopped; the handlers that write to the
// terminal themselves wait until the whole update is out (see TerminalWriteGuard).
void TtyDriver::send(std::string_view bytes)
{
    const TerminalWriteGuard guard;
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

// The cursor is hidden before the cells are written and shown after them, in the same write.
// A terminal that cannot hide it has it parked in the bottom-left corner (on the status line's
// blank first cell) after every update instead of left where the last write ended.
void TtyDriver::flush(const ScreenBuffer& screen, Area changed, MovedRows moved)
{
    const bool show = cursorVisible_ && width_ > 0 && height_ > 0;
    const bool park = !show && setup_.cursorOff.empty() && width_ > 0 && height_ > 0;
    const int x = park ? 0 : std::clamp(cursorX_, 0, std::max(width_ - 1, 0));
    const int y = park ? height_ - 1 : std::clamp(cursorY_, 0, std::max(height_ - 1, 0));
    const std::string& cells = writer_.update(screen, show || park, x, y, changed, moved);
    if (show == cursorShown_) {
        send(cells);
        return;
    }
    cursorShown_ = show;
    send(show ? cells + setup_.cursorOn : setup_.cursorOff + cells);
}

void TtyDriver::setCursor(int x, int y, bool visible)
{
    cursorX_ = x;
    cursorY_ = y;
    cursorVisible_ = visible;
}

void TtyDriver::updateSize()
{
    const TerminalSize size = TerminalInput::querySize();
    width_ = size.width;
    height_ = size.height;
    writer_.invalidate();
    setScreenSequences();
}

constexpr std::string_view kMarginsOn = "\x1b[?69h", kMarginsOff = "\x1b[?69l";

// The cursor is left on the last row, so that the shell's prompt comes below.
void TtyDriver::setScreenSequences()
{
    const std::string_view on = margins_ ? kMarginsOn : "", off = margins_ ? kMarginsOff : "";
    platform::setScreenSequences(setup_.enter + std::string(on),
                                 std::string(off) + setup_.leaveFor(height_));
}

// A terminal that can set and reset mode 69 has left and right margins: they are turned on,
// and the screen writer may scroll between them. One whose cursor the repeat query left in
// the fourth column repeats characters (REP).
void TtyDriver::takeReports()
{
    if (!setup_.repeatQuery.empty() && input_.decoder().takeCursorReport() == std::pair{2, 4})
        writer_.useRepeat([](int n) { return csi({n}, 'b'); });
    const int state = input_.decoder().takeModeReport(69);
    if (margins_ || (state != 1 && state != 2))
        return;
    margins_ = true;
    send(kMarginsOn);
    writer_.useLeftRightMargins(
        [](int left, int right) {
            return csi({left + 1, right + 1}, 's');
        },
        csi({}, 's'));
    setScreenSequences();
}

// Every wait for input goes through here, also those of the bottom row's messages, so that
// the idle limit holds wherever the program waits.
InputEvent TtyDriver::readWithinIdleLimit(int timeoutMs)
{
    const auto idleMs = static_cast<std::uint64_t>(settings().idleMs);
    if (lastInputMs_ == 0)
        lastInputMs_ = nowMs();
    for (;;) {
        const std::uint64_t now = nowMs();
        if (now - lastInputMs_ >= idleMs)
            // Nobody is there: the session ends as Alt-X ends it, with status 0.
            exitProgram(0);
        const std::uint64_t left = idleMs - (now - lastInputMs_);
        const bool idleFirst = timeoutMs < 0 || left < static_cast<std::uint64_t>(timeoutMs);
        InputEvent e = input_.read(idleFirst ? static_cast<int>(std::min<std::uint64_t>(
                                                   left, std::numeric_limits<int>::max()))
                                             : timeoutMs);
        if (e.type == InputEvent::Type::Key || e.type == InputEvent::Type::Mouse)
            lastInputMs_ = nowMs();
        if (e.type != InputEvent::Type::Timeout || !idleFirst)
            return e;
    }
}

InputEvent TtyDriver::read(int timeoutMs)
{
    InputEvent e = settings().idleMs > 0 ? readWithinIdleLimit(timeoutMs) : input_.read(timeoutMs);
    takeReports();
    // Ctrl-L, as in other full-screen programs, repaints the whole screen: something else
    // may have written to the terminal.
    if (e.type == InputEvent::Type::Key && e.keyCode == bios::ctrlKey('l'))
        e = InputEvent{InputEvent::Type::Redraw};
    switch (e.type) {
    case InputEvent::Type::Resize: updateSize(); break;
    case InputEvent::Type::Redraw:
        // The terminal was left and entered again, or disturbed: the cursor and keypad modes
        // are set again and everything is repainted.
        writer_.invalidate();
        send(setup_.keypadOn + (cursorShown_ ? setup_.cursorOn : setup_.cursorOff));
        break;
    case InputEvent::Type::Mouse:
        // A report from beyond the last column (a terminal wider than it said) stays on screen.
        e.x = std::clamp(e.x, 0, std::max(width_ - 1, 0));
        e.y = std::clamp(e.y, 0, std::max(height_ - 1, 0));
        break;
    default: break;
    }
    return e;
}

}  // namespace

std::unique_ptr<TerminalDriver> openTtyTerminal(std::string& error)
{
    TerminalSetup setup;
    if (!loadTerminal(setup, error))
        return nullptr;
    installTerminalGuards();
    return std::make_unique<TtyDriver>(std::move(setup));
}

}  // namespace platform
