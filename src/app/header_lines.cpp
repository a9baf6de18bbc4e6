#include "app/header_lines.h"

#include "app/header_reader.h"
#include "framework/group.h"
#include "framework/static_text.h"
#include "platform/settings.h"

namespace {

// A line of n characters taken (its line feed counted) gets a view n columns wide, placed
// about column 40, the centre of an 80-column screen, whatever the real width.
void insertLine(TGroup& app, int row, const char* text, int n)
{
    int x = 40 - n / 2;
    app.insert(new TStaticText(TRect(x, row, x + n, row + 1), text));
}

// In another character set the line's width is counted in columns shown: its bytes less
// the columns they show.
void insertStyledLine(TGroup& app, const HeaderLine& l, const TextStyle& style)
{
    const int n = l.width - static_cast<int>(l.text.size()) + textColumns(l.text, style);
    const int x = 40 - n / 2;
    app.insert(new TVerbatimText(TRect(x, l.row, x + n, l.row + 1), l.text.c_str(), style));
}

}  // namespace

void insertHeaderLines(TGroup& application, const char* headerFileName)
{
    const auto lines = readHeaderLines(headerFileName);
    if (!lines) {
        insertLine(application, 1, " Ferrandane ", 12);
        insertLine(application, 2, " QUILLORY ", 10);
        return;
    }
    const TextStyle style{platform::charsetForFile(platform::settings().charset, headerFileName),
                          0};
    for (const HeaderLine& l : *lines) {
        if (style.plain())
            insertLine(application, l.row, l.text.c_str(), l.width);
        else
            insertStyledLine(application, l, style);
    }
}
