#include <cstring>

#include "framework/draw_buffer.h"
#include "framework/keys.h"
#include "framework/program.h"
#include "platform/terminal_driver.h"

namespace {
constexpr std::uint8_t lineColor = 0x4F;      // white on red
constexpr std::uint8_t keyColor = 0x4E;       // yellow on red
constexpr const char* answers = "~Enter~ Retry  ~Esc~ Cancel";

void showLine(platform::ScreenBuffer screen, const char* message, platform::TerminalDriver& t)
{
    int y = screen.height() - 1;
    if (y < 0)
        return;
    TDrawBuffer b;
    b.moveChar(0, ' ', lineColor, screen.width());
    int n = 1 + b.moveStr(1, message, lineColor);
    b.moveCStr(n + 2, answers, static_cast<std::uint16_t>(keyColor << 8 | lineColor));
    for (int x = 0; x < screen.width() && x < maxViewWidth; ++x)
        screen.at(x, y) = b.data[x];
    t.flush(screen);
}
}  // namespace

bool systemErrorLine(const char* message)
{
    TProgram* app = TProgram::application;
    platform::TerminalDriver* t = platform::terminal();
    if (!app || !t)
        return false;
    app->paintScreen();
    showLine(app->screen(), message ? message : "", *t);
    bool retry = false;
    for (;;) {
        platform::InputEvent in = t->read(-1);
        if (in.type == platform::InputEvent::Type::Key) {
            if (in.keyCode == kbEnter) { retry = true; break; }
            if (in.keyCode == kbEsc) break;
        } else if (in.type == platform::InputEvent::Type::Resize) {
            app->setScreenSize(t->width(), t->height());
            app->paintScreen();
            showLine(app->screen(), message ? message : "", *t);
        } else if (in.type == platform::InputEvent::Type::Hangup) {
            break;
        }
    }
    app->paintScreen();
    return retry;
}
