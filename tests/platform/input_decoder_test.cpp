#include "platform/input_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/bios_keys.h"
#include "platform/glyph.h"

namespace platform {
namespace {

namespace b = bios;

// Events as short text, so that a table of expectations reads like what happened.
std::string buttonNames(std::uint8_t bits)
{
    std::string s;
    // The order is fixed as L, M, R whatever the order of pressing, so right and then middle held
    // together read "MR".
    if (bits & kMouseLeft)
        s += 'L';
    if (bits & kMouseMiddle)
        s += 'M';
    if (bits & kMouseRight)
        s += 'R';
    return s.empty() ? "-" : s;
}

std::string describe(const InputEvent& e)
{
    char buf[64];
    switch (e.type) {
    case InputEvent::Type::Key: std::snprintf(buf, sizeof buf, "key %04X", e.keyCode); return buf;
    case InputEvent::Type::Mouse: {
        static const char* const actions[] = {"press",      "release",    "move",       "wheel-up",
                                              "wheel-down", "wheel-left", "wheel-right"};
        const auto action = static_cast<std::size_t>(e.action);
        std::string s = actions[action];
        if (e.action == InputEvent::MouseAction::Press ||
            e.action == InputEvent::MouseAction::Release)
            s += " " + buttonNames(e.button);
        std::snprintf(buf, sizeof buf, " %d,%d held %s", e.x, e.y, buttonNames(e.buttons).c_str());
        return s + buf;
    }
    case InputEvent::Type::Resize: return "resize";
    case InputEvent::Type::Timeout: return "timeout";
    case InputEvent::Type::Redraw: return "redraw";
    case InputEvent::Type::Hangup: return "hangup";
    }
    return "?";
}

// Builds the expected text through describe() too, so both sides of a comparison are always
// formatted alike.
std::string key(std::uint16_t code)
{
    InputEvent e;
    e.type = InputEvent::Type::Key;
    e.keyCode = code;
    return describe(e);
}

// Used for failure messages: writes out escape sequences visibly, so that a failing case does not
// send them to the terminal the tests run in.
std::string printable(const std::u32string& s)
{
    std::string out;
    for (char32_t c : s) {
        if (c == 0x1B) {
            out += "ESC ";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            out += ' ';
        } else {
            char buf[16];
            std::snprintf(buf, sizeof buf, "U+%04X ", static_cast<unsigned>(c));
            out += buf;
        }
    }
    return out;
}

std::string printable(const std::vector<std::u32string>& chunks)
{
    std::string out;
    for (const auto& c : chunks)
        out += "[" + printable(c) + "] ";
    return out;
}

std::string utf8(const std::u32string& s)
{
    std::string out;
    for (char32_t c : s)
        platform::appendUtf8(out, c);
    return out;
}

// A decoder fed as the driver feeds it, with two key strings of a terminfo entry mapped: one
// that no common sequence has, one that differs from the common meaning.
struct Harness {
    Harness()
    {
        decoder.mapKeyString("\x1b[1;2B", b::Down);
        decoder.mapKeyString("\x1bOw", b::F9);
    }

    // Each chunk is one read; well more than any wait passes before the next one, as when
    // the terminal goes quiet.
    std::vector<std::string> run(const std::vector<std::u32string>& chunks)
    {
        for (const auto& chunk : chunks) {
            // A chunk is decoded as one read at one moment. The 200 ms that follow exceed the
            // delay of 25, so expire() settles what is still open: ESC and x in one chunk are
            // Alt-X, in two chunks Esc and then x.
            decoder.feed(utf8(chunk), now, out);
            now += 200;
            decoder.expire(now, out);
        }
        return take();
    }

    std::vector<std::string> take()
    {
        std::vector<std::string> s;
        for (const auto& e : out)
            s.push_back(describe(e));
        // Empties the list, so the next take() gives just the events that came after this one.
        out.clear();
        return s;
    }

    // 25 is the escape delay in milliseconds: how long an unfinished sequence may wait for its
    // next byte.
    InputDecoder decoder{25};
    std::vector<InputEvent> out;
    std::uint64_t now = 1000;
};

// Inherits the harness, so a test can use decoder, now, out and take() as its own.
class InputDecoderTest : public ::testing::Test, protected Harness {};

struct Case {
    const char* what;
    // One string for each read. Where the input is split decides the result, because run() lets
    // the delay pass between strings.
    std::vector<std::u32string> input;
    std::vector<std::string> expected;
};

// Each case on a decoder of its own, so that no button stays held from the case before.
void runTable(const std::vector<Case>& cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(Harness().run(c.input), c.expected) << c.what << ": " << printable(c.input);
}

// A BIOS key code has the scan code in its high byte and the character in its low one, so Ctrl-]
// is 0x1B1D. Typed CP437 characters have scan code 0, as 0x0082 for an e with acute accent. The
// cases on unfinished input differ on purpose: ESC with just '[' or 'O' counts as keys pressed by
// hand, but once a parameter has followed, the sequence is dropped whole.
TEST_F(InputDecoderTest, Keys)
{
    // clang-format off
    const std::vector<Case> cases = {
        {"letters and space", {U"aZ "}, {key(b::charKey('a')), key(b::charKey('Z')), key(b::Space)}},
        {"CR and LF are Enter", {U"\r\n"}, {key(b::Enter), key(b::Enter)}},
        {"Tab", {U"\t"}, {key(b::Tab)}},
        {"DEL and BS are Backspace", {U"\x7f\x08"}, {key(b::Back), key(b::Back)}},
        {"Ctrl letters, flow control ones too", {U"\x01\x13\x11\x1a"},
         {key(b::ctrlKey('a')), key(b::ctrlKey('s')), key(b::ctrlKey('q')), key(b::ctrlKey('z'))}},
        {"Ctrl-]", {U"\x1d"}, {key(0x1B1D)}},
        {"lone Esc", {U"\x1b"}, {key(b::Esc)}},
        {"Alt-X as ESC x", {U"\x1bx"}, {key(b::AltX)}},
        {"Alt with a capital", {U"\x1bX"}, {key(b::AltX)}},
        {"Alt-digits", {U"\x1b" U"1\x1b" U"0"}, {key(b::Alt1), key(b::Alt0)}},
        {"Esc, then x a moment later", {U"\x1b", U"x"}, {key(b::Esc), key(b::charKey('x'))}},
        {"Esc pressed twice", {U"\x1b\x1b"}, {key(b::Esc), key(b::Esc)}},
        {"ESC before punctuation is two keys", {U"\x1b,"}, {key(b::Esc), key(b::charKey(','))}},
        {"ESC O alone is Alt-Shift-O", {U"\x1bO"}, {key(b::AltO)}},
        {"ESC [ alone", {U"\x1b["}, {key(b::Esc), key(b::charKey('['))}},
        {"F1 from xterm", {U"\x1bOP"}, {key(b::F1)}},
        {"F1 and F5 from the Linux console", {U"\x1b[[A\x1b[[E"}, {key(b::F1), key(b::F5)}},
        {"VT220 function keys", {U"\x1b[11~\x1b[21~\x1b[24~"}, {key(b::F1), key(b::F10), key(b::F12)}},
        {"arrows in both cursor modes", {U"\x1b[A\x1bOB\x1b[D\x1bOC"},
         {key(b::Up), key(b::Down), key(b::Left), key(b::Right)}},
        {"editing keys", {U"\x1b[1~\x1b[4~\x1b[2~\x1b[3~\x1b[5~\x1b[6~"},
         {key(b::Home), key(b::End), key(b::Ins), key(b::Del), key(b::PgUp), key(b::PgDn)}},
        {"back tab", {U"\x1b[Z"}, {key(b::ShiftTab)}},
        {"xterm Ctrl keys", {U"\x1b[1;5D\x1b[1;5C\x1b[5;5~\x1b[6;5~"},
         {key(b::CtrlLeft), key(b::CtrlRight), key(b::CtrlPgUp), key(b::CtrlPgDn)}},
        {"rxvt Ctrl keys", {U"\x1b[6^\x1b[5^\x1bOd"}, {key(b::CtrlPgDn), key(b::CtrlPgUp), key(b::CtrlLeft)}},
        {"an unknown sequence types nothing", {U"\x1b[99~a"}, {key(b::charKey('a'))}},
        {"a control byte breaks a sequence off", {U"\x1b[1;\x01"}, {key(b::ctrlKey('a'))}},
        {"ESC inside a sequence starts a new one", {U"\x1b[1\x1b[A"}, {key(b::Up)}},
        {"an overlong sequence is swallowed whole",
         {U"\x1b[1111111111111111111111111111111111111111~x"}, {key(b::charKey('x'))}},
        {"a half sequence that stops types nothing", {U"\x1b[1;5", U"x"}, {key(b::charKey('x'))}},
        {"typed non-ASCII becomes its code page byte", {U"\u00e9\u2500\u00df"},
         {key(0x0082), key(0x00C4), key(0x00E1)}},
        {"characters outside the code page are dropped", {U"\u4e2d\U0001F600x"}, {key(b::charKey('x'))}},
        {"glyphs of control bytes do not type control codes", {U"\u263a\u2190"}, {}},
    };
    // clang-format on
    runTable(cases);
}

TEST_F(InputDecoderTest, SgrMouse)
{
    // clang-format off
    const std::vector<Case> cases = {
        {"left press, 1-based to 0-based", {U"\x1b[<0;5;10M"}, {"press L 4,9 held L"}},
        {"drag and release", {U"\x1b[<0;5;10M\x1b[<32;6;10M\x1b[<0;6;10m"},
         {"press L 4,9 held L", "move 5,9 held L", "release L 5,9 held -"}},
        {"right and middle held together", {U"\x1b[<2;1;1M\x1b[<1;2;1M\x1b[<2;3;1m"},
         {"press R 0,0 held R", "press M 1,0 held MR", "release R 2,0 held M"}},
        {"wheel", {U"\x1b[<64;3;4M\x1b[<65;3;4M"}, {"wheel-up 2,3 held -", "wheel-down 2,3 held -"}},
        {"the sideways wheel, also with Shift; its releases are nothing",
         {U"\x1b[<66;3;4M\x1b[<67;3;4M\x1b[<70;3;4M\x1b[<66;3;4m"},
         {"wheel-left 2,3 held -", "wheel-right 2,3 held -", "wheel-left 2,3 held -"}},
        {"wheel while a button is held", {U"\x1b[<0;1;1M\x1b[<65;1;1M"},
         {"press L 0,0 held L", "wheel-down 0,0 held L"}},
        {"Shift, Meta and Ctrl do not change the button", {U"\x1b[<4;2;2M\x1b[<16;2;2m"},
         {"press L 1,1 held L", "release L 1,1 held -"}},
        {"motion with no button is dropped", {U"\x1b[<35;4;4M"}, {}},
        {"large coordinates", {U"\x1b[<0;300;200M"}, {"press L 299,199 held L"}},
        {"release of a button pressed before we started", {U"\x1b[<0;1;1m"}, {"release L 0,0 held -"}},
        {"the old X10 report", {U"\x1b[M !!\x1b[M#\"!"}, {"press L 0,0 held L", "release L 1,0 held -"}},
    };
    // clang-format on
    runTable(cases);
}

// The 'a' after a broken report proves two things: no part of the report was typed as keys, and
// the decoder stopped skipping at the final byte. Where the report is cut off, the delay ends it,
// so the next key is not taken for a coordinate.
TEST_F(InputDecoderTest, BrokenMouseReportsTypeNothingAndDecodingGoesOn)
{
    const std::vector<Case> cases = {
        {"two fields", {U"\x1b[<0;5Ma"}, {key(b::charKey('a'))}},
        {"an empty field", {U"\x1b[<0;;5Ma"}, {key(b::charKey('a'))}},
        {"four fields", {U"\x1b[<0;1;2;3Ma"}, {key(b::charKey('a'))}},
        {"a zero coordinate", {U"\x1b[<0;5;0Ma"}, {key(b::charKey('a'))}},
        {"a number too long", {U"\x1b[<0;9999999;1Ma"}, {key(b::charKey('a'))}},
        {"a wrong final byte", {U"\x1b[<0;5;10qa"}, {key(b::charKey('a'))}},
        {"cut off, then a key", {U"\x1b[<0;5", U"q"}, {key(b::charKey('q'))}},
        {"cut off by the next report", {U"\x1b[<0;5;\x1b[<0;1;1M"}, {"press L 0,0 held L"}},
        {"cut off X10 report", {U"\x1b[M ", U"z"}, {key(b::charKey('z'))}},
    };
    runTable(cases);
}

// A second ESC in front of a sequence is judged by what the sequence is. Before a known key it is
// the Alt prefix and vanishes; before an unknown sequence or a mouse report it is an Esc key of
// its own.
TEST_F(InputDecoderTest, TheTerminalsOwnKeyStrings)
{
    // clang-format off
    const std::vector<Case> cases = {
        {"a string only the entry names", {U"\x1b[1;2B"}, {key(b::Down)}},
        {"the entry's meaning before the common one", {U"\x1bOw"}, {key(b::F9)}},
        {"Alt with a key that sends a sequence is the key alone", {U"\x1b\x1b[6~\x1b\x1bOP"},
         {key(b::PgDn), key(b::F1)}},
        {"Esc before a sequence that is no key stays an Esc", {U"\x1b\x1b[99~\x1b\x1b[<0;1;1M"},
         {key(b::Esc), key(b::Esc), "press L 0,0 held L"}},
        {"Esc before Alt-x", {U"\x1b\x1bx"}, {key(b::Esc), key(b::AltX)}},
        {"Esc three times", {U"\x1b\x1b\x1b"}, {key(b::Esc), key(b::Esc), key(b::Esc)}},
    };
    // clang-format on
    runTable(cases);

    // A terminal whose keys send ESC and a letter (VT52 style): its keys, not Alt-letters.
    Harness h;
    // The literal is split because 'A' is a hex digit and would be read as part of \x1b. ESC A is
    // mapped here and gives Up, while ESC B is not and remains Alt-B.
    h.decoder.mapKeyString("\x1b"
                           "A",
                           b::Up);
    EXPECT_EQ(h.run({U"\x1b"
                     U"A\x1b"
                     U"B"}),
              (std::vector<std::string>{key(b::Up), key(b::AltB)}));
}

// Strings mapped in any order are all found, a string mapped again takes its last key, and a
// string that only begins like one of them is none of them.
TEST(InputDecoderKeyStrings, AllFoundWhateverTheOrderTheyCameIn)
{
    Harness h;
    h.decoder.mapKeyString("\x1b[24~", b::F12);
    h.decoder.mapKeyString("\x1b[11~", b::F1);
    h.decoder.mapKeyString("\x1bOH", b::Home);
    h.decoder.mapKeyString("\x1b[1;5D", b::CtrlLeft);
    // Maps the F1 string a second time; the expectation below wants ShiftF1, the later key.
    h.decoder.mapKeyString("\x1b[11~", b::ShiftF1);
    EXPECT_EQ(h.run({U"\x1b[24~", U"\x1b[11~", U"\x1bOH", U"\x1b[1;5D", U"\x1b[1;2B", U"\x1bOw"}),
              (std::vector<std::string>{key(b::F12), key(b::ShiftF1), key(b::Home),
                                        key(b::CtrlLeft), key(b::Down), key(b::F9)}));
    // Differs from the mapped string for CtrlLeft in its last byte alone, so it must fall through
    // to the common xterm meaning.
    EXPECT_EQ(h.run({U"\x1b[1;5C"}), (std::vector<std::string>{key(b::CtrlRight)}));
}

TEST_F(InputDecoderTest, BytesThatAreNotUtf8)
{
    // Raw bytes, since code points run through utf8() could not express these inputs. Bad bytes
    // are dropped without a substitute. Decoding the overlong C0 A9 by its bits would give 0x29
    // and type a ')', and ED A0 80 would give the surrogate U+D800.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"\xe9x", {key(b::charKey('x'))}},                  // a Latin-1 byte alone
        {"\xc3", {}},                                       // cut off at the end of the read
        {"\xc3\x1b[A", {key(b::Up)}},                       // cut off by a key
        {"\xc0\xa9\xe0\x80\x80z", {key(b::charKey('z'))}},  // overlong forms
        {"\xed\xa0\x80z", {key(b::charKey('z'))}},          // a surrogate
        {"\xbf\xff\xfez", {key(b::charKey('z'))}},          // never a start
    };
    for (const auto& [bytes, expected] : cases) {
        Harness h;
        h.decoder.feed(bytes, h.now, h.out);
        // Lets the delay pass, so that a character cut off at the end of the read is given up and
        // types nothing.
        h.decoder.expire(h.now + 200, h.out);
        EXPECT_EQ(h.take(), expected) << testing::PrintToString(bytes);
    }
    // A split character still decodes when its second read comes.
    Harness h;
    h.decoder.feed("\xc3", h.now, h.out);
    // 5 ms is within the delay, so A9 completes C3 to U+00E9, which is byte 0x82 in the code page.
    h.decoder.feed("\xa9", h.now + 5, h.out);
    EXPECT_EQ(h.take(), (std::vector<std::string>{key(0x0082)}));
}

TEST_F(InputDecoderTest, EightBitCharacters)
{
    std::array<char32_t, 128> latin1{};
    // The table is indexed by the byte less 128. In Latin-1 a byte equals its code point, so entry
    // 0x69 is U+00E9.
    for (int i = 0; i < 128; ++i)
        latin1[static_cast<std::size_t>(i)] = static_cast<char32_t>(128 + i);
    decoder.useEightBitCharacters(latin1);
    // The bytes of the mouse report must not go through the character table: 0xA1 is 161 - 33 =
    // column 128, and 0xA2 is row 129.
    decoder.feed("\xe9\xdf\x1b[M\xa0\xa1\xa2", now, out);  // and an X10 report with raw bytes
    EXPECT_EQ(take(),
              (std::vector<std::string>{key(0x0082), key(0x00E1), "press L 128,129 held L"}));
}

// With characters that CP437 lacks passed on: every printable character typed comes with
// its Unicode value, and the key code stays what it is without them.
TEST_F(InputDecoderTest, CharactersThatCp437LacksWhenPassedOn)
{
    // Writes key code and character together; describe() leaves the character out, so it cannot
    // tell these cases apart.
    auto typed = [](std::uint16_t code, char32_t c) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "key %04X U+%04X", code, static_cast<unsigned>(c));
        return std::string(buf);
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"ASCII: its key and itself", {U"a "}, {typed(b::charKey('a'), 'a'), typed(b::Space, ' ')}},
        {"CP437's upper half: its byte and itself", {U"\u00e9\u00df"}, {typed(0x0082, 0xE9), typed(0x00E1, 0xDF)}},
        {"a dash, a euro sign, a capital I with diaeresis: code 0",
         {U"\u2014\u20ac\u00cf"}, {typed(0, 0x2014), typed(0, 0x20AC), typed(0, 0xCF)}},
        {"wide characters and one beyond the first plane", {U"\u6771\u4eac\U0001F600"},
         {typed(0, 0x6771), typed(0, 0x4EAC), typed(0, 0x1F600)}},
        {"glyphs of control bytes come as characters", {U"\u263a"}, {typed(0, 0x263A)}},
        {"controls carry no character", {U"\r\t\x7f\x01"},
         {typed(b::Enter, 0), typed(b::Tab, 0), typed(b::Back, 0), typed(b::ctrlKey('a'), 0)}},
        {"C1 controls type nothing", {U"\u0085\u009bx"}, {typed(b::charKey('x'), 'x')}},
        {"Alt with one: Esc, then the character", {U"\x1b\u20ac"}, {typed(b::Esc, 0), typed(0, 0x20AC)}},
        {"keys that send sequences carry none", {U"\x1b[A\x1bOP"}, {typed(b::Up, 0), typed(b::F1, 0)}},
    };
    // clang-format on
    for (const Case& c : cases) {
        Harness h;
        // Off unless asked for: in the Keys test the same kind of character is dropped. With it
        // on, a character without a CP437 key arrives with key code 0, so a caller has to look at
        // e.unicode.
        h.decoder.typeCharactersWithoutCp437(true);
        // Does the steps of run() by hand, because run() returns descriptions and the events
        // themselves are needed here.
        for (const auto& chunk : c.input) {
            h.decoder.feed(utf8(chunk), h.now, h.out);
            h.now += 200;
            h.decoder.expire(h.now, h.out);
        }
        std::vector<std::string> got;
        for (const InputEvent& e : h.out)
            got.push_back(typed(e.keyCode, e.unicode));
        EXPECT_EQ(got, c.expected) << c.what << ": " << printable(c.input);
    }
}

TEST_F(InputDecoderTest, X10CoordinatesBeyondAsciiAreRawBytes)
{
    // C8 80 would also be a valid UTF-8 character, yet in this place it is two coordinates: 200 -
    // 33 = 167 and 128 - 33 = 95.
    decoder.feed("\x1b[M \xc8\x80", now, out);
    EXPECT_EQ(take(), (std::vector<std::string>{"press L 167,95 held L"}));
}

TEST_F(InputDecoderTest, ResizeComesAfterWhatWasTypedBeforeIt)
{
    decoder.feed("\x1b", now, out);
    // The open ESC has to be settled at once, without waiting for the delay, or the Esc would come
    // out after the resize.
    decoder.resize(out);
    EXPECT_EQ(take(), (std::vector<std::string>{key(b::Esc), "resize"}));
}

TEST_F(InputDecoderTest, WaitsTheEscapeDelayOnlyWhileASequenceIsOpen)
{
    // -1 means that no sequence is open and there is nothing to wait for.
    EXPECT_EQ(decoder.waitMs(now), -1);

    decoder.feed("\x1b", now, out);
    EXPECT_EQ(decoder.waitMs(now), 25);
    decoder.expire(now + 24, out);  // not due yet: Esc must not come early
    EXPECT_TRUE(out.empty());
    decoder.expire(now + 25, out);
    EXPECT_EQ(take(), (std::vector<std::string>{key(b::Esc)}));
    EXPECT_EQ(decoder.waitMs(now), -1);

    // Counted from the last read of the sequence.
    decoder.feed("\x1b", now, out);
    // Moves the deadline from now + 25 to now + 26, which leaves 15 ms at now + 11.
    decoder.feed("[", now + 1, out);
    EXPECT_EQ(decoder.waitMs(now + 11), 15);

    // ESC and a letter within the delay, in reads of their own, are Alt with the letter.
    Harness h;
    h.decoder.feed("\x1b", h.now, h.out);
    // 20 ms is still within the delay of 25, so the letter joins the ESC before it.
    h.decoder.feed("x", h.now + 20, h.out);
    EXPECT_EQ(h.take(), (std::vector<std::string>{key(b::AltX)}));
}

TEST_F(InputDecoderTest, AReportSplitWithinTheWaitStillDecodes)
{
    decoder.feed("\x1b[<0;5", now, out);
    // The unfinished report must survive between the two calls of feed(); no expire() comes
    // between them.
    decoder.feed(";10M", now + 20, out);
    EXPECT_EQ(take(), (std::vector<std::string>{"press L 4,9 held L"}));
}

TEST_F(InputDecoderTest, InputLaterThanTheWaitIsNotPartOfTheSequence)
{
    // The caller never said the wait ended; the late 'x' still is a key of its own.
    decoder.feed("\x1b", now, out);
    // By now + 50 the deadline of now + 25 has passed, so feed() must itself close the old
    // sequence before it looks at the new byte; otherwise this would be Alt-X.
    decoder.feed("x", now + 50, out);
    EXPECT_EQ(take(), (std::vector<std::string>{key(b::Esc), key(b::charKey('x'))}));

    decoder.feed("\x1b[<0;5", now, out);
    // The rest of the report comes too late to complete it. The loop below requires just that no
    // mouse event results, and leaves open what the late bytes type.
    decoder.feed(";10M", now + 100, out);
    for (const auto& e : out)
        EXPECT_NE(e.type, InputEvent::Type::Mouse) << describe(e);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// A terminal's answer to a mode query types nothing and is kept, the latest of each mode, until
// taken once.
TEST(InputDecoderReports, ModeAnswersAreKeptNotTyped)
{
    struct ReportCase {
        const char* what;
        std::u32string input;
        std::vector<std::string> typed;
        // -1 stands for no usable answer; 0 is an answer in its own right, the terminal saying
        // that it does not know the mode.
        int mode69;  // what takeModeReport(69) gives
    };
    // An answer is ESC [ ? mode ; state $ y. A malformed one is swallowed like a good one but
    // records nothing, and the letter after it shows that typing goes on. An answer for mode 2026
    // must not be given out for 69, and of two answers for 69 the later one counts.
    const ReportCase cases[] = {
        {"reset", U"\x1b[?69;2$ya", {key(b::charKey('a'))}, 2},
        {"set, between keys, split",
         U"x\x1b[?69;1$yz",
         {key(b::charKey('x')), key(b::charKey('z'))},
         1},
        {"unknown", U"\x1b[?69;0$y", {}, 0},
        {"another mode", U"\x1b[?2026;2$y", {}, -1},
        {"the latest", U"\x1b[?69;0$y\x1b[?69;2$y", {}, 2},
        {"no state", U"\x1b[?69$ya", {key(b::charKey('a'))}, -1},
        {"not a number", U"\x1b[?6:;2$ya", {key(b::charKey('a'))}, -1},
        {"a number too long", U"\x1b[?69;1234567$ya", {key(b::charKey('a'))}, -1},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        EXPECT_EQ(h.run({c.input}), c.typed);
        EXPECT_EQ(h.decoder.takeModeReport(69), c.mode69);
        // The first call removes the answer, so a caller cannot mistake an old one for the reply
        // to a new query.
        EXPECT_EQ(h.decoder.takeModeReport(69), -1) << "taken once";
    }
}

// The cursor's place, asked for after a test of the terminal's repeat, past the first row (on
// the first, the same form is F3 with modifiers, which the keys of the terminal's entry map).
TEST(InputDecoderReports, CursorPlacesPastTheFirstRowAreKeptNotTyped)
{
    const struct {
        const char* what;
        std::u32string input;
        std::size_t typed;  // events
        std::pair<int, int> place;
    } cases[] = {
        {"second row", U"\x1b[2;4Ra", 1, {2, 4}},
        {"the latest", U"\x1b[2;2R\x1b[12;80R", 0, {12, 80}},
        {"first row: no report", U"\x1b[1;5R", 0, {-1, -1}},
        {"one number", U"\x1b[5Ra", 1, {-1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        EXPECT_EQ(h.run({c.input}).size(), c.typed);
        EXPECT_EQ(h.decoder.takeCursorReport(), c.place);
        EXPECT_EQ(h.decoder.takeCursorReport(), std::make_pair(-1, -1)) << "taken once";
    }
}

}  // namespace
}  // namespace platform
