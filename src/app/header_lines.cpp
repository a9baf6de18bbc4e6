#include "app/header_lines.h"

#include "app/header_reader.h"
#include "framework/group.h"
#include "framework/static_text.h"

namespace {

// A line of n characters taken (its line feed counted) gets a view n columns wide, placed
// about column 40, the centre of an 80-column screen, whatever the real width.
void insertLine(TGroup& app, int row, const char* text, int n)
{
    int x = 40 - n / 2;
    app.insert(new TStaticText(TRect(x, row, x + n, row + 1), text));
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
    for (const HeaderLine& l : *lines)
        insertLine(application, l.row, l.text.c_str(), l.width);
}
