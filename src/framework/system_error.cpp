#include "framework/system_error.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "framework/draw_buffer.h"
#include "framework/keys.h"
#include "framework/program.h"
#include "platform/terminal_driver.h"

namespace {
// The attributes of the bottom row: its text, and its highlighted keys.
struct LineLooks {
    std::uint8_t text, key;
};

// A fault or a message: white on red, keys yellow. Without colour, plain with bold keys,
// standing out from the reverse status line it covers.
LineLooks faultLooks()
{
    return TProgram::appPalette == AppPalette::monochrome ? LineLooks{0x07, 0x0F}
                                                          : LineLooks{0x4F, 0x4E};
}

// A busy line: as the status line, black on grey with red keys; without colour reverse
// with bold keys.
LineLooks busyLooks()
{
    return TProgram::appPalette == AppPalette::monochrome ? LineLooks{0x70, 0x78}
                                                          : LineLooks{0x70, 0x74};
}

constexpr const char* answers = "~Enter~ Retry  ~Esc~ Cancel";
constexpr const char* cancelKey = "~Esc~ Cancel";
// A job shorter than this shows nothing.
constexpr std::uint64_t busyDelayMs = 1000;

// The bottom row: the message from column 1, then the keys (if any) after `gap` blanks.
std::vector<platform::Glyph> glyphsOf(const char* text)
{
    std::vector<platform::Glyph> glyphs;
    for (const char* p = text ? text : ""; *p; ++p)
        glyphs.push_back(static_cast<unsigned char>(*p));
    return glyphs;
}

void showLine(std::span<const platform::Glyph> message, const char* keys, int gap, LineLooks looks)
{
    TProgram* app = TProgram::application;
    platform::TerminalDriver* t = platform::terminal();
    if (!app || !t)
        return;
    platform::ScreenBuffer screen = app->screen();
    int y = screen.height() - 1;
    if (y < 0)
        return;
    TDrawBuffer b;
    b.moveChar(0, ' ', looks.text, screen.width());
    int n = 1;
    const int end = std::min(screen.width(), maxViewWidth);
    for (platform::Glyph g : message) {
        if (n + (platform::isWide(g) ? 2 : 1) > end)
            break;
        n += b.putGlyph(n, g, looks.text);
    }
    if (keys)
        b.moveCStr(n + gap, keys, static_cast<std::uint16_t>(looks.key << 8 | looks.text));
    for (int x = 0; x < screen.width() && x < maxViewWidth; ++x)
        screen.at(x, y) = b.data[x];
    t->flush(screen);
}

// Follows a terminal that changed size or was disturbed, under a line that stays shown.
bool repaintsFor(const platform::InputEvent& in)
{
    TProgram* app = TProgram::application;
    platform::TerminalDriver* t = platform::terminal();
    if (in.type == platform::InputEvent::Type::Resize) {
        app->setScreenSize(t->width(), t->height());
        app->paintScreen();
        return true;
    }
    if (in.type == platform::InputEvent::Type::Redraw) {
        app->paintScreen();
        return true;
    }
    return false;
}

std::uint64_t monotonicMs()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

bool systemErrorLine(const char* message)
{
    TProgram* app = TProgram::application;
    platform::TerminalDriver* t = platform::terminal();
    if (!app || !t)
        return false;
    app->paintScreen();
    showLine(glyphsOf(message), answers, 2, faultLooks());
    bool retry = false;
    for (;;) {
        platform::InputEvent in = t->read(-1);
        if (in.type == platform::InputEvent::Type::Key) {
            if (in.keyCode == kbEnter) {
                retry = true;
                break;
            }
            if (in.keyCode == kbEsc)
                break;
        } else if (repaintsFor(in)) {
            showLine(glyphsOf(message), answers, 2, faultLooks());
        } else if (in.type == platform::InputEvent::Type::Hangup) {
            break;
        }
    }
    app->paintScreen();
    return retry;
}

void systemMessageLine(const char* message) { systemMessageLine(glyphsOf(message)); }

void systemMessageLine(std::span<const platform::Glyph> message)
{
    TProgram* app = TProgram::application;
    platform::TerminalDriver* t = platform::terminal();
    if (!app || !t)
        return;
    app->paintScreen();
    // A message wider than the row loses its middle, not its end: what went wrong is said
    // first and why last, and a long path between them is what can be spared. It is cut
    // for the width of the moment, again after every change of size, by cells (a wide
    // character takes two).
    auto show = [message, t] {
        auto cells = [](platform::Glyph g) { return platform::isWide(g) ? 2 : 1; };
        std::vector<platform::Glyph> text(message.begin(), message.end());
        const int room = std::max(t->width() - 2, 3);
        int total = 0;
        for (platform::Glyph g : text)
            total += cells(g);
        if (total > room) {
            std::size_t head = 0;
            int kept = 0;
            while (head < text.size() && kept + cells(text[head]) <= (room - 3) / 2)
                kept += cells(text[head++]);
            std::size_t tail = text.size();
            for (int left = room - 3 - kept; tail > head && cells(text[tail - 1]) <= left; --tail)
                left -= cells(text[tail - 1]);
            text.erase(text.begin() + static_cast<std::ptrdiff_t>(head),
                       text.begin() + static_cast<std::ptrdiff_t>(tail));
            text.insert(text.begin() + static_cast<std::ptrdiff_t>(head), 3, '.');
        }
        showLine(text, nullptr, 0, faultLooks());
    };
    show();
    for (;;) {
        platform::InputEvent in = t->read(-1);
        if (in.type == platform::InputEvent::Type::Key ||
            in.type == platform::InputEvent::Type::Hangup)
            break;
        if (in.type == platform::InputEvent::Type::Mouse &&
            in.action == platform::InputEvent::MouseAction::Press)
            break;
        if (repaintsFor(in))
            show();
    }
    app->paintScreen();
}

TBusyLine::TBusyLine(const char* text) : text_(text), start_(monotonicMs()) {}

TBusyLine::~TBusyLine() { end(); }

bool TBusyLine::cancelled()
{
    TProgram* app = TProgram::application;
    platform::TerminalDriver* t = platform::terminal();
    if (cancelled_ || !app || !t)
        return cancelled_;
    if (!shown_) {
        if (monotonicMs() - start_ < busyDelayMs)
            return false;
        shown_ = true;
        app->paintScreen();
    }
    // Shown again every time: a fault line may have taken the row meanwhile. Only what
    // differs from the terminal's screen is sent.
    showLine(glyphsOf(text_), cancelKey, 1, busyLooks());
    for (;;) {
        platform::InputEvent in = t->read(0);
        switch (in.type) {
        case platform::InputEvent::Type::Timeout: return false;
        case platform::InputEvent::Type::Key:
            if (in.keyCode == kbEsc)
                return cancelled_ = true;
            break;
        case platform::InputEvent::Type::Hangup: return cancelled_ = true;
        default:
            if (repaintsFor(in))
                showLine(glyphsOf(text_), cancelKey, 1, busyLooks());
            break;
        }
    }
}

void TBusyLine::end()
{
    if (shown_ && TProgram::application)
        TProgram::application->paintScreen();
    shown_ = false;
}
