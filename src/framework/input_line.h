#pragma once
#include <string>
#include <string_view>

#include "framework/view.h"

// A one-row editable text field. The text starts one column in; a ◄ in the first column or a
// ► in the last one tells that more of a longer text lies that way. Its whole text is
// selected each time it takes the focus, so that typing replaces it and a cursor key keeps it.
class TInputLine : public TView {
public:
    TInputLine(const TRect& bounds, int aMaxLen);

    void draw() override;
    void handleEvent(TEvent& event) override;
    TPalette getPalette() const override;
    void setState(std::uint16_t aState, bool enable) override;

    // Replaces the text (cut to maxLen characters) and selects all of it.
    void setData(std::string_view text);
    const std::string& getData() const { return data; }
    void selectAll(bool enable);

    std::string data;
    int maxLen;
    int curPos = 0;    // insertion point, 0 .. data.size()
    int firstPos = 0;  // first character shown
    int selStart = 0;  // selected characters: selStart .. selEnd - 1
    int selEnd = 0;

private:
    // Moves the insertion point (clamped) and scrolls the text so that it stays in sight.
    void placeCursor(int pos);
    // Deletes the selection; false when nothing was selected.
    bool deleteSelection();
    int textWidth() const { return size.x > 2 ? size.x - 2 : 0; }
    int wordLeft(int pos) const;
    int wordRight(int pos) const;
    bool handleKey(std::uint16_t keyCode, std::uint8_t charCode);
};
