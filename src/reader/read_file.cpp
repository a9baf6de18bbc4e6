#include "framework/view.h"
#include "platform/dos_text_file.h"
#include "platform/process_exit.h"
#include "reader/bulletin_dialog.h"
#include "reader/text_store.h"

void TBulletinDialog::readFile(const char* fileName)
{
    platform::DosTextFile file;
    if (int error = file.open(fileName); error != 0) {
        showFileError(static_cast<std::int16_t>(error), fileName);
        platform::exitProgram(1);
    }
    char line[bulletinLineLength + 1];
    while (bulletinLineCount < maxBulletinLines) {
        platform::DosTextFile::LineRead r =
            file.readLine(line, sizeof line, bulletinLineLength + 1, '\n');
        if (!r.ok)
            break;
        // NewStr copies up to the first NUL: a NUL byte ends the entry's text.
        bulletinLines[bulletinLineCount] = NewStr(line);
        ++bulletinLineCount;
    }
    file.close();
}
