/*
 * Paints fixed text into a view, either wrapped at blanks and optionally centred, or as a single
 * row taken literally. Both ways write every row of the view, blank where no text is left, and
 * drop text that does not fit.
 */
#include "framework/static_text.h"

#include <algorithm>

#include "framework/program.h"

TStaticText::TStaticText(const TRect& bounds, const char* aText)
    : TView(bounds), text(aText ? aText : "")
{}

TPalette TStaticText::getPalette() const
{
    static constexpr char p[] = {appColor::staticText};
    return TPalette(p, sizeof p);
}

void TVerbatimText::draw()
{
    auto color = static_cast<std::uint8_t>(getColor(1));
    TDrawBuffer b;
    for (int y = 0; y < size.y; ++y) {
        b.moveChar(0, ' ', color, size.x);
        if (y == 0)
            b.moveText(0, text, style, color, 0, size.x);
        writeLine(0, y, size.x, 1, b);
    }
}

void TStaticText::draw()
{
    auto color = static_cast<std::uint8_t>(getColor(1));
    const std::string& s = text;
    const std::size_t len = s.size();
    const std::size_t width = static_cast<std::size_t>(size.x);
    std::size_t p = 0;
    bool center = false;
    TDrawBuffer b;
    for (int y = 0; y < size.y; ++y) {
        b.moveChar(0, ' ', color, size.x);
        if (p < len) {
            if (s[p] == '\x03') {
                center = true;
                ++p;
            }
            // Take whole words while they fit; a single word wider than the view is cut.
            std::size_t start = p;
            std::size_t end = p;
            std::size_t q = p;
            // Each pass tries to add one word with the blanks before it. At width 5, "ab cde f"
            // gives "ab", since "ab cde" needs 6 cells, and then "cde f".
            while (q < len && s[q] != '\n') {
                std::size_t w = q;
                while (w < len && s[w] == ' ')
                    ++w;
                while (w < len && s[w] != ' ' && s[w] != '\n')
                    ++w;
                if (w - start > width) {
                    if (end == start)
                        end = start + width;  // nothing fitted: cut the word
                    break;
                }
                end = w;
                q = w;
            }
            if (q >= len || s[q] == '\n')
                end = q;
            std::size_t n = end - start;
            int indent = center ? static_cast<int>((width - std::min(n, width)) / 2) : 0;
            b.moveBuf(indent, s.data() + start, color, static_cast<int>(std::min(n, width)));
            p = end;
            // Blanks at a wrap are dropped, and a line feed right after them is taken too, so a
            // line that exactly fills its row leaves no empty row behind. Blanks after a line feed
            // stay as indentation.
            while (p < len && s[p] == ' ')
                ++p;
            if (p < len && s[p] == '\n') {
                // Centring lasts over wrapped rows until the line feed.
                center = false;
                ++p;
            }
        }
        writeLine(0, y, size.x, 1, b);
    }
}
