#pragma once
// Turning the bytes of a data file (bulletins, titles and file names of the configuration,
// banner lines) into the characters shown, in the character set the user chose. Whatever the
// set, a control byte shows as its CP437 glyph: no byte of a file reaches the terminal as a
// control.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/glyph.h"

namespace platform {

enum class Charset : std::uint8_t {
    Cp437,  // the DOS screen's code page: one byte, one glyph
    Utf8,
    Latin1,  // ISO 8859-1, with Windows-1252's printable characters in 0x80..0x9F
    Auto,    // per file: UTF-8 when it is valid UTF-8 with a multi-byte character, else CP437
};

// How text from a data file is shown: its character set (Auto already decided for the file)
// and the tab stops, every `tabs` columns (0: a tab is one cell showing its CP437 glyph).
struct TextStyle {
    Charset charset = Charset::Cp437;
    int tabs = 0;
    bool plain() const { return charset == Charset::Cp437 && tabs == 0; }
};

// "cp437", "utf-8" (or "utf8"), "latin1" (or "latin-1", "iso-8859-1", "iso8859-1", "cp1252",
// "windows-1252"), "auto", in any case; nothing for another name.
std::optional<Charset> charsetFromName(std::string_view name);

// One character of text, as decoded from the front of a byte string.
struct TextChar {
    char32_t ch = U' ';      // the character (a control byte or an invalid byte: see glyph)
    Glyph glyph = ' ';       // what a cell shows of it
    std::uint8_t bytes = 1;  // bytes of the text it takes, at least 1
    std::uint8_t width = 1;  // cells: 0 for a combining mark (it joins the character before)
    bool hidden = false;     // a format character (joiners, direction marks, byte order mark):
                             // it takes no cell and is not shown
};

// Decodes the character at the start of text (not empty) in a set other than Auto. In UTF-8
// an overlong form, a surrogate, a value past U+10FFFF, a stray continuation byte and a
// sequence cut short are invalid: each byte of them is one U+FFFD.
TextChar decodeChar(std::string_view text, Charset charset);

// The length of the valid UTF-8 sequence at the start of text, and its character; 0 when the
// first byte does not start one.
int utf8Sequence(std::string_view text, char32_t& ch);

// How terminals count a character's cells: as the C library's wcwidth() and current xterm
// count them, where older terminal tables agree (see tools/char_widths.py).
enum class CharCells : std::uint8_t {
    Narrow,  // one cell
    Wide,    // two cells: East Asian wide and full-width characters, most emoji
    Mark,    // none: a combining mark, drawn over the character before it
    Hidden,  // none: a format character (joiners, direction marks), never shown
    Unsure,  // terminals do not agree (unassigned, private use, newer than the table, or
             // counted differently): shown as U+FFFD, one cell
};
CharCells charCells(char32_t c);

// Cells a character takes as shown: 2 for Wide, 0 for Mark and Hidden, else 1.
int charWidth(char32_t c);
// What is shown for the character: itself, or U+FFFD where terminals do not agree on it.
char32_t shownChar(char32_t c);

// Decides Auto for one file, fed its data in pieces: valid UTF-8 that holds at least one
// multi-byte character.
class Utf8Sniffer {
public:
    void feed(const unsigned char* data, std::size_t n);
    bool isUtf8() const { return valid_ && multiByte_ && pending_ == 0; }

private:
    unsigned char carry_[4] = {};
    int pending_ = 0;  // bytes of a sequence begun in an earlier piece
    bool valid_ = true;
    bool multiByte_ = false;
};

// Auto decided for a file by reading its data (as DOS text) once; CP437 when it cannot be
// read or is not a regular file (a FIFO or a device, whose data would be used up).
Charset sniffFile(const char* path);
// A set other than Auto stays as it is; Auto is decided for the file.
Charset charsetForFile(Charset chosen, const char* path);

}  // namespace platform
