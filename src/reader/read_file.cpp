#include "framework/view.h"
#include "platform/process_exit.h"
#include "platform/settings.h"
#include "reader/bulletin_dialog.h"
#include "reader/bulletin_reader.h"
#include "reader/text_store.h"

void TBulletinDialog::readFile(const char* fileName)
{
    const platform::Settings& settings = platform::settings();
    const BulletinRead read = readBulletin(fileName, maxBulletinLines - bulletinLineCount, settings.charset);
    if (read.fault) {
        showFileError(read.fault->errorNumber, fileName);
        platform::exitProgram(1);
    }
    bulletinStyle = TextStyle{read.charset, settings.tabs};
    for (const std::string& line : read.lines)
        bulletinLines[bulletinLineCount++] = NewStr(line.c_str());
}
