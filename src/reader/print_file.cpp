#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "framework/draw_buffer.h"
#include "framework/system_error.h"
#include "platform/cp437.h"
#include "platform/dos_text_file.h"
#include "platform/glyph.h"
#include "platform/printer.h"
#include "platform/settings.h"
#include "reader/bulletin_state.h"
#include "reader/text_store.h"

namespace {
// How long a read of the bulletin may wait for data before the keyboard is looked at: a FIFO
// or a device may give nothing for a while.
constexpr int readWaitMs = 100;
// How often the keyboard is looked at while a printer command finishes its job.
constexpr int commandWaitMs = 50;

std::vector<platform::Glyph> glyphsIn(const std::string& text, const TextStyle& style)
{
    std::vector<platform::Glyph> glyphs;
    for (const ShownChar& c : shownChars(text, style))
        glyphs.push_back(c.glyph);
    return glyphs;
}

// The printer's setting and what a command says are in the user's locale: they show as
// UTF-8 where they are valid UTF-8 with a multi-byte character (the rule of auto), else a
// byte a glyph as the program's own texts.
std::vector<platform::Glyph> messageGlyphs(const std::string& text)
{
    platform::Utf8Sniffer sniffer;
    sniffer.feed(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return glyphsIn(text, {sniffer.isUtf8() ? platform::Charset::Utf8 : platform::Charset::Cp437});
}
}  // namespace

std::string printJobTitle(std::string_view title, platform::Charset charset)
{
    std::string out;
    while (!title.empty()) {
        const platform::TextChar c = platform::decodeChar(title, charset);
        const auto byte = static_cast<std::uint8_t>(title.front());
        char32_t ch = c.ch;
        if (charset == platform::Charset::Utf8) {
            if (platform::utf8Sequence(title, ch) == 0)
                ch = U'\uFFFD';
        } else if (charset != platform::Charset::Latin1) {
            // Code page 437: control bytes stay controls, not the glyphs the screen shows.
            ch = byte < 0x20 || byte == 0x7F ? byte : platform::cp437ToUnicode(byte);
        }
        title.remove_prefix(c.bytes);
        if (c.hidden)
            continue;
        if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0))
            out += ' ';
        else
            platform::appendUtf8(out, ch);
    }
    const std::size_t first = out.find_first_not_of(' ');
    return first == std::string::npos ? ""
                                      : out.substr(first, out.find_last_not_of(' ') - first + 1);
}

int printFile(const BulletinText& bulletin)
{
    // The copy is made from the file as it is on disk now, not from the lines on screen, and
    // up to the size it has now: a file that grows meanwhile (printed onto itself through a
    // command, say) still ends. Text mode on both sides: CR dropped and Ctrl-Z ending the
    // input, LF sent as CR LF.
    // A file that has gone or cannot be read is told, and the printer is not touched: no
    // empty copy.
    platform::DosTextFile in;
    if (const int err = in.open(bulletin.path.c_str())) {
        const std::string message = "Cannot open " + bulletin.fileName + ": " + std::strerror(err);
        systemMessageLine(glyphsIn(message, bulletin.nameStyle));
        return 0;
    }
    in.stopAtPresentSize();
    const std::optional<platform::FileIdentity> source = in.identity();
    platform::PrinterStream printer;
    const std::string problem =
        printer.open(platform::settings(), source ? &*source : nullptr, bulletin.title);
    if (!problem.empty()) {
        systemMessageLine(messageGlyphs(problem));
        return 0;
    }
    // A copy that takes long (a slow printer, a source that never ends) can be cancelled.
    TBusyLine busy("Printing...");
    // A write that waits on the printer looks at the keyboard too.
    printer.setWaitCheck([&busy] { return busy.cancelled(); });
    bool cancelled = false;
    // A block at a time: the same bytes as one by one, at the speed of the device.
    unsigned char block[16384];
    while (!printer.failed() && !(cancelled = busy.cancelled())) {
        const std::size_t n = in.read(block, sizeof block, readWaitMs);
        if (n == 0 && (in.atEnd() || in.failed()))
            break;
        printer.write(block, n);
    }
    printer.close();
    in.close();
    cancelled = cancelled || printer.cancelled();
    // A copy given up on the fault line or cancelled does not wait for the command: it is left
    // to end by itself, and the program takes keys again at once. Otherwise its end is waited
    // for, so that a spooler that refuses the job is reported; that wait can be cancelled too.
    if (cancelled || (printer.failed() && !printer.commandStoppedReading())) {
        printer.abandonCommand();
    } else {
        while (!printer.waitCommand(commandWaitMs)) {
            if (busy.cancelled()) {
                printer.abandonCommand();
                break;
            }
        }
    }
    busy.end();
    const std::string fault = printer.commandFault();
    if (!fault.empty())
        systemMessageLine(messageGlyphs(fault));
    return 0;
}
