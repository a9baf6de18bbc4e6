// The terminal input decoder over arbitrary input, as the driver's reads hand it over: bytes
// in reads, resizes, and time passing between them.
//
// Input: byte 0 is the escape delay in milliseconds (the user's ESCDELAY), its top bit set
// for an 8-bit character set in place of UTF-8, the next one for characters that CP437
// lacks passed on. Then, byte by byte:
//   0xF8 t      t milliseconds pass without input (the read times out)
//   0xF9        the terminal was resized
//   0xFA        the read so far ends here
//   0xFC        the program waits as long as the decoder asks, and the wait ends
//   0xFD c      the byte c (for c from 0xF8 up)
//   c           the byte c, in the read being gathered
// Every operation ends the read being gathered first: its bytes arrive together, as the
// bytes of one write by the terminal do.

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/bios_keys.h"
#include "platform/input_decoder.h"

namespace {

namespace b = platform::bios;
using platform::InputEvent;

constexpr std::uint8_t kAllButtons =
    platform::kMouseLeft | platform::kMouseMiddle | platform::kMouseRight;

// Key strings as a terminfo entry gives them, some of them unlike the common sequences.
// clang-format off
constexpr std::pair<const char*, std::uint16_t> kKeyStrings[] = {
    {"\x1bOA", b::Up},      {"\x1b[1;2B", b::Down}, {"\x1bOw", b::F9},   {"\x1b[[A", b::F1},
    {"\x1b[11~", b::F1},    {"\x1b[6~", b::PgDn},   {"\x1b" "A", b::Up}, {"\x1b[a", b::Up},
    {"\x1b[1;5H", b::CtrlHome},
};
// clang-format on

// Checks the events that the decoder gave from index `from` on.
void checkEvents(const std::vector<InputEvent>& out, std::size_t from, bool passesOn)
{
    for (std::size_t i = from; i < out.size(); ++i) {
        const InputEvent& e = out[i];
        switch (e.type) {
        case InputEvent::Type::Key:
            // A key without a code is a printable character that CP437 lacks.
            FUZZ_CHECK(e.keyCode != 0 || (passesOn && e.unicode >= 0xA0));
            FUZZ_CHECK(e.unicode == 0 ||
                       (e.unicode >= 0x20 && e.unicode != 0x7F &&
                        !(e.unicode >= 0x80 && e.unicode < 0xA0) && e.unicode <= 0x10FFFF));
            break;
        case InputEvent::Type::Resize: break;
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
    const int delay = data[0] & 0x3F;
    const bool passesOn = (data[0] & 0x40) != 0;
    platform::InputDecoder decoder(delay);
    decoder.typeCharactersWithoutCp437(passesOn);
    for (const auto& [bytes, key] : kKeyStrings)
        decoder.mapKeyString(bytes, key);
    if (data[0] & 0x80) {
        std::array<char32_t, 128> latin1{};
        for (std::size_t i = 0; i < latin1.size(); ++i)
            latin1[i] = static_cast<char32_t>(128 + i);
        decoder.useEightBitCharacters(latin1);
    }
    const int longestWait = std::max(delay, platform::InputDecoder::kMinWaitMs);

    std::vector<InputEvent> out;
    std::uint64_t now = 1000;
    auto checkWait = [&] {
        const int wait = decoder.waitMs(now);
        FUZZ_CHECK(wait >= -1 && wait <= longestWait);
        FUZZ_CHECK((decoder.heldButtons() & ~kAllButtons) == 0);
    };
    std::string read;
    auto endRead = [&] {
        if (read.empty())
            return;
        const std::size_t from = out.size();
        decoder.feed(read, now, out);
        checkEvents(out, from, passesOn);
        checkWait();
        // Nothing the terminal sends gives more than a few events per byte.
        FUZZ_CHECK(out.size() - from <= 3 * read.size());
        read.clear();
    };
    // The driver's read: it waits as long as the decoder asks, then says that the wait ended.
    auto waitItOut = [&] {
        const int wait = decoder.waitMs(now);
        if (wait < 0)
            return;
        now += static_cast<std::uint64_t>(wait);
        const std::size_t from = out.size();
        decoder.expire(now, out);
        checkEvents(out, from, passesOn);
        // A started sequence never keeps the program waiting past its deadline.
        FUZZ_CHECK(decoder.waitMs(now) == -1);
    };

    for (std::size_t i = 1; i < size; ++i) {
        const std::uint8_t op = data[i];
        if (op < 0xF8 || op > 0xFD || op == 0xFB) {
            read.push_back(static_cast<char>(op));
            continue;
        }
        if (op == 0xFD) {
            if (i + 1 < size)
                read.push_back(static_cast<char>(data[++i]));
            continue;
        }
        endRead();
        const std::size_t from = out.size();
        switch (op) {
        case 0xF8:
            now += i + 1 < size ? data[++i] : 0;
            decoder.expire(now, out);
            break;
        case 0xF9:
            decoder.resize(out);
            FUZZ_CHECK(!out.empty() && out.back().type == InputEvent::Type::Resize);
            break;
        case 0xFC: waitItOut(); break;
        default:  // 0xFA: the read has ended
            break;
        }
        checkEvents(out, from, passesOn);
        checkWait();
        // Settling gives at most an Esc before the sequence and two keys; a resize one more.
        FUZZ_CHECK(out.size() - from <= (op == 0xF9 ? 4u : 3u));
        if (out.size() > 4096)
            out.clear();
    }
    endRead();
    waitItOut();
    return 0;
}
