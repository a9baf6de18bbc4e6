#pragma once
// Finding a text in the lines of a bulletin, as the display window shows them. Pure functions
// over the lines: they know nothing of windows.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/draw_buffer.h"
#include "platform/glyph.h"
#include "reader/bulletin_reader.h"

// A search text as typed: the glyphs of its characters (CP437 bytes where CP437 has them).
using FindText = std::vector<platform::Glyph>;

// Case is ignored unless the text holds a capital letter; then it must match exactly.
bool caseMatters(std::string_view text);

// The column of the first match in the line at or after `from`; nullopt when there is none
// or the text is empty.
std::optional<int> findInLine(std::string_view line, std::string_view text, int from = 0);

// The columns of every match in the line, left to right, none overlapping the one before.
std::vector<int> matchColumns(std::string_view line, std::string_view text);

// A match in a line as it is shown: its first column and the columns it takes.
struct ShownMatch {
    int column;
    int columns;
    bool operator==(const ShownMatch&) const = default;
};

// Every match in a line shown in a style, in columns shown. The text (typed, in CP437)
// matches the characters that show its glyphs, whatever bytes the line holds them in.
std::vector<ShownMatch> shownMatches(std::string_view line, std::string_view text,
                                     const TextStyle& style);
// The same for a text with characters that CP437 lacks, which only a line shown in another
// character set can show.
std::vector<ShownMatch> shownMatches(std::string_view line, std::span<const platform::Glyph> text,
                                     const TextStyle& style);

struct LineMatch {
    int line;
    int column;       // of the first match in that line
    int columns = 0;  // that the match takes (the text's length, in CP437 without tab stops)
    // Where it is; its width follows from the text.
    bool operator==(const LineMatch& o) const { return line == o.line && column == o.column; }
};

// Looks through the lines for the text, starting with the line after `from` (forward) or the
// one before it (backward), wrapping past either end, so that line `from` itself comes last.
// `from` may lie beyond the lines (a window scrolled past the text). Nothing is found in no
// lines or for an empty text.
std::optional<LineMatch> findLine(const BulletinLines& lines, std::string_view text, int from,
                                  bool forward, const TextStyle& style = {});
std::optional<LineMatch> findLine(const BulletinLines& lines, std::span<const platform::Glyph> text,
                                  int from, bool forward, const TextStyle& style);

// The first column to show so that `length` columns from `column` are in sight in a view
// `width` columns wide that now shows from `first`: `first` itself when they already are,
// else as little a move as will do; a match wider than the view shows its start.
int columnToShow(int first, int width, int column, int length);
