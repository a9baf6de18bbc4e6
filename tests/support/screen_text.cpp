/*
 * Turns cells of the headless screen into strings that tests can compare. Most helpers take the
 * driver's CP437 text and convert it through toUtf8, while glyphText reads the characters held in
 * the cells and looks reads only attributes. The rectangle helpers begin with a line feed, to
 * match a raw literal opened on the line before.
 */
#include "support/screen_text.h"

#include "platform/cp437.h"
#include "platform/glyph.h"

std::string toUtf8(const std::string& cp437)
{
    std::string out;
    // Unsigned, so that bytes from 0x80 up do not turn negative.
    for (unsigned char b : cp437)
        platform::appendUtf8(out, platform::cp437ToUnicode(b));
    return out;
}

std::string utf8Row(const platform::HeadlessDriver& d, int y) { return toUtf8(d.row(y)); }

std::string utf8Text(const platform::HeadlessDriver& d, int x, int y, int length)
{
    return toUtf8(d.text(x, y, length));
}

std::string glyphText(const platform::HeadlessDriver& d, int x, int y, int length)
{
    std::string s;
    for (int i = 0; i < length; ++i)
        platform::appendGlyphUtf8(s, d.screen().at(x + i, y).ch);
    return s;
}

std::string screenDump(const platform::HeadlessDriver& d)
{
    std::string s;
    for (int y = 0; y < d.height(); ++y)
        s += utf8Row(d, y) + "\n";
    return s;
}

bool shows(const platform::HeadlessDriver& d, int y, const std::string& text)
{
    return utf8Row(d, y).find(text) != std::string::npos;
}

std::string picture(const platform::HeadlessDriver& d, const TRect& r)
{
    std::string s = "\n";
    for (int y = r.a.y; y < r.b.y; ++y)
        s += utf8Text(d, r.a.x, y, r.b.x - r.a.x) + "\n";
    return s;
}

std::string looks(const platform::HeadlessDriver& d, const TRect& r, const Legend& legend)
{
    std::string s = "\n";
    for (int y = r.a.y; y < r.b.y; ++y) {
        for (int x = r.a.x; x < r.b.x; ++x) {
            char letter = '?';
            // The first match wins if the legend lists an attribute twice.
            for (const Look& l : legend)
                if (l.attr == d.attr(x, y)) {
                    letter = l.letter;
                    break;
                }
            s += letter;
        }
        s += '\n';
    }
    return s;
}
