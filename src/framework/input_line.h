#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/view.h"
#include "platform/glyph.h"

// A one-row editable text field. The text starts one column in; a ◄ in the first column or a
// ► in the last one tells that more of a longer text lies that way. Its whole text is
// selected each time it takes the focus, so that typing replaces it and a cursor key keeps it.
// It holds characters as the glyphs that show them: CP437 bytes, and a typed character that
// CP437 lacks as its Unicode glyph, two cells wide where a terminal shows it so. Combining
// marks are not taken.
class TInputLine : public TView {
public:
    TInputLine(const TRect& bounds, int aMaxLen);

    void draw() override;
    void handleEvent(TEvent& event) override;
    TPalette getPalette() const override;
    void setState(std::uint16_t aState, bool enable) override;

    // Replaces the text (CP437, cut to maxLen characters) and selects all of it.
    void setData(std::string_view text);
    // The text in CP437; characters that CP437 lacks are left out.
    std::string getData() const;
    // The same for the text as glyphs, one a character.
    void setGlyphs(std::span<const platform::Glyph> text);
    const std::vector<platform::Glyph>& glyphs() const { return data; }
    void selectAll(bool enable);

    std::vector<platform::Glyph> data;
    int maxLen;
    int curPos = 0;    // insertion point (a character), 0 .. data.size()
    int firstPos = 0;  // first character shown
    int selStart = 0;  // selected characters: selStart .. selEnd - 1
    int selEnd = 0;

private:
    // Moves the insertion point (clamped) and scrolls the text so that it stays in sight.
    void placeCursor(int pos);
    // Deletes the selection; false when nothing was selected.
    bool deleteSelection();
    int textWidth() const { return size.x > 2 ? size.x - 2 : 0; }
    // Cells that the characters from .. to - 1 take.
    int columns(int from, int to) const;
    // The character shown `column` cells after the first one shown (the length past the end).
    int charAtColumn(int column) const;
    int wordLeft(int pos) const;
    int wordRight(int pos) const;
    bool handleKey(const KeyDownEvent& key);
    void insertChar(platform::Glyph g);
};
