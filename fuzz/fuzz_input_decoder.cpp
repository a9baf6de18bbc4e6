// The terminal input decoder over arbitrary input, as the wide-character read hands it over:
// characters, the library's key codes and resizes, with time passing between them.
//
// Input: byte 0 is the escape delay in milliseconds (the user's ESCDELAY). Then, byte by byte:
//   0xF8 t      t milliseconds pass without input (the read times out)
//   0xF9        the terminal was resized
//   0xFA k      the library's key code 256 + k (a few of them are mapped, as the driver maps
//               its key table)
//   0xFB a b c  the character a << 16 | b << 8 | c
//   0xFC        the program waits as long as the decoder asks, and the wait ends
//   0xFD c      the character c (for c from 0xF8 up)
//   c           the character c
// Characters that follow each other without a time step arrive at the same moment, as the
// bytes of one write by the terminal do.

#include <algorithm>
#include <vector>

#include "fuzz_support.h"
#include "platform/bios_keys.h"
#include "platform/input_decoder.h"

namespace {

namespace b = platform::bios;
using platform::InputEvent;

constexpr std::uint8_t kAllButtons = platform::kMouseLeft | platform::kMouseMiddle | platform::kMouseRight;

// Key codes as the terminal library numbers them, and what the driver maps them to.
constexpr std::pair<int, std::uint16_t> kKeyCodes[] = {
    {0402, b::Down}, {0403, b::Up},   {0404, b::Left},  {0405, b::Right}, {0406, b::Home},
    {0411, b::F1},   {0413, b::F3},   {0422, b::F10},   {0522, b::PgDn},  {0523, b::PgUp},
    {0527, b::Enter}, {0541, b::ShiftTab}, {0550, b::End},
};

// Checks the events that the decoder gave from index `from` on.
void checkEvents(const std::vector<InputEvent>& out, std::size_t from)
{
    for (std::size_t i = from; i < out.size(); ++i) {
        const InputEvent& e = out[i];
        switch (e.type) {
        case InputEvent::Type::Key:
            FUZZ_CHECK(e.keyCode != 0);
            break;
        case InputEvent::Type::Resize:
            break;
        case InputEvent::Type::Mouse:
            FUZZ_CHECK(e.x >= 0 && e.y >= 0);
            FUZZ_CHECK((e.buttons & ~kAllButtons) == 0);
            FUZZ_CHECK((e.button & ~kAllButtons) == 0);
            if (e.action == InputEvent::MouseAction::Press) {
                FUZZ_CHECK(e.button != 0 && (e.buttons & e.button) == e.button);
            } else if (e.action == InputEvent::MouseAction::Release) {
                FUZZ_CHECK(e.button != 0 && (e.buttons & e.button) == 0);
            } else if (e.action == InputEvent::MouseAction::Move) {
                FUZZ_CHECK(e.buttons != 0);
            }
            break;
        default:
            // Timeouts, redraws and hang-ups are the driver's, never the decoder's.
            FUZZ_CHECK(false);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int delay = data[0];
    platform::InputDecoder decoder(delay);
    for (const auto& [code, key] : kKeyCodes)
        decoder.mapKeyCode(code, key);
    // No wait is longer than the escape delay (or the short wait after a lone ESC).
    const int longestWait = std::max(delay, platform::InputDecoder::kAltWaitMs);

    std::vector<InputEvent> out;
    std::uint64_t now = 1000;
    auto checkWait = [&] {
        const int wait = decoder.waitMs(now);
        FUZZ_CHECK(wait >= -1 && wait <= longestWait);
        FUZZ_CHECK((decoder.heldButtons() & ~kAllButtons) == 0);
    };
    // The driver's read: it waits as long as the decoder asks, then says that the wait ended.
    auto waitItOut = [&] {
        const int wait = decoder.waitMs(now);
        if (wait < 0)
            return;
        now += static_cast<std::uint64_t>(wait);
        const std::size_t from = out.size();
        decoder.expire(now, out);
        checkEvents(out, from);
        // A started sequence never keeps the program waiting past its deadline.
        FUZZ_CHECK(decoder.waitMs(now) == -1);
    };

    for (std::size_t i = 1; i < size; ++i) {
        const std::uint8_t op = data[i];
        const std::size_t from = out.size();
        auto arg = [&](std::size_t k) -> std::uint32_t { return i + k < size ? data[i + k] : 0; };
        switch (op) {
        case 0xF8:
            now += arg(1);
            decoder.expire(now, out);
            i += 1;
            break;
        case 0xF9:
            decoder.feed(platform::RawInput::resize(), now, out);
            break;
        case 0xFA:
            decoder.feed(platform::RawInput::keyCode(static_cast<int>(256 + arg(1))), now, out);
            i += 1;
            break;
        case 0xFB:
            decoder.feed(platform::RawInput::character(
                             static_cast<char32_t>(arg(1) << 16 | arg(2) << 8 | arg(3))),
                         now, out);
            i += 3;
            break;
        case 0xFC:
            waitItOut();
            break;
        case 0xFD:
            decoder.feed(platform::RawInput::character(static_cast<char32_t>(arg(1))), now, out);
            i += 1;
            break;
        default:
            decoder.feed(platform::RawInput::character(op), now, out);
            break;
        }
        checkEvents(out, from);
        checkWait();
        // Nothing the terminal sends gives more than a few events per input.
        FUZZ_CHECK(out.size() - from <= 3);
        if (out.size() > 4096)
            out.clear();
    }
    waitItOut();
    return 0;
}
