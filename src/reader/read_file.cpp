#include "config/config_file_name.h"
#include "framework/view.h"
#include "platform/file_lookup.h"
#include "platform/process_exit.h"
#include "platform/settings.h"
#include "reader/bulletin_dialog.h"
#include "reader/bulletin_reader.h"
#include "reader/text_store.h"

void TBulletinDialog::readFile(const char* fileName)
{
    const platform::Settings& settings = platform::settings();
    const std::string path = platform::besideConfiguration(fileName, configFileName);
    // Each line goes into the store as it is read: the text is never held twice.
    const BulletinRead read =
        readBulletin(path.c_str(), maxBulletinLines - bulletinLineCount, settings.charset,
                     [](const char* line) { bulletinLines[bulletinLineCount++] = NewStr(line); });
    if (read.fault) {
        showFileError(read.fault->errorNumber, fileName);
        platform::exitProgram(1);
    }
    bulletinStyle = TextStyle{read.charset, settings.tabs};
}
