#include "app/header_lines.h"

#include "framework/group.h"
#include "framework/static_text.h"
#include "platform/dos_text_file.h"

namespace {

constexpr int headerLimit = 51;  // the bounded read takes at most 50 characters, LF included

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
    platform::DosTextFile file;
    if (file.open(headerFileName) != 0) {
        insertLine(application, 1, " Ferrandane ", 12);
        insertLine(application, 2, " QUILLORY ", 10);
        return;
    }
    for (int row = 1; row <= 2; ++row) {
        char line[headerLimit];
        platform::DosTextFile::LineRead r = file.readLine(line, sizeof line, headerLimit, '\n');
        // A line of one character taken is an empty line (or a lone last character):
        // it is not shown. An empty read (n = 0) is shown and has no width.
        if (r.taken != 1)
            insertLine(application, row, line, r.taken);
    }
}
