#include "reader/bulletin_dialog.h"

#include <string>

#include "config/bulletin_list.h"
#include "config/error_box.h"
#include "framework/desk_top.h"
#include "framework/program.h"
#include "framework/scroll_bar.h"
#include "platform/file_lookup.h"
#include "platform/process_exit.h"
#include "platform/settings.h"
#include "program_common/commands.h"
#include "program_common/help_boxes.h"
#include "reader/bulletin_reader.h"
#include "reader/bulletin_state.h"
#include "reader/bulletin_window.h"
#include "reader/reading_session.h"

TBulletinDialog::TBulletinDialog(const char* aConfigPath, ReadingSession& aSession)
    : TWindowInit(&TBulletinDialog::initFrame), TDialog(TRect(0, 0, 66, 11), "Select Bulletin"),
      configPath(aConfigPath), session(aSession)
{
    TRect r = getClipRect();
    r.grow(-1, -1);
    r.b.x--;
    listScrollBar = new TScrollBar(TRect(64, 1, 65, 10));
    bulletinList = new TBulletinList(r, 1, listScrollBar, configPath.c_str());
    insert(bulletinList);
    insert(listScrollBar);
    options |= ofCentered;
}

TBulletinDialog::~TBulletinDialog() = default;

void TBulletinDialog::handleEvent(TEvent& event)
{
    TDialog::handleEvent(event);
    if (event.what == evCommand) {
        switch (event.message.command) {
        case cmQuit:
            endModal(cmQuit);
            // Quit is queued again so that it outlives this dialog's modal loop; clearing first
            // would queue an empty event.
            event.setCommand(evCommand, cmQuit, nullptr);
            putEvent(event);
            clearEvent(event);
            break;
        case cmHelp: showListHelp(); break;
        case cmAbout: showAbout(); break;
        default: break;
        }
    } else if (event.what == evBroadcast) {
        if (event.message.command == cmDefault || event.message.command == cmListItemSelected)
            openBulletin();
    }
}

void TBulletinDialog::openBulletin()
{
    // An empty list holds no file name to open; its "<empty>" row already says why.
    if (bulletinList->range <= 0 || bulletinList->focused >= bulletinList->entries.count)
        return;
    BulletinText text = readFile(bulletinList->entries.fileNames[bulletinList->focused]);
    text.title = printJobTitle(bulletinList->entries.titles[bulletinList->focused],
                               bulletinList->textStyle.charset);
    auto* window =
        new TBulletinWindow(TRect(0, 2, 78, 22), "Bulletin Display", session.nextWindowNumber(),
                            std::move(text), session.lastFind);
    TProgram::deskTop->execView(window);
    destroy(window);
}

BulletinText TBulletinDialog::readFile(const char* fileName)
{
    const platform::Settings& settings = platform::settings();
    std::string path = platform::besideConfiguration(fileName, configPath.c_str());
    BulletinRead read = readBulletin(path.c_str(), maxBulletinLines, settings.charset);
    if (read.fault) {
        showFileError(read.fault->errorNumber, fileName);
        platform::exitProgram(1);
    }
    return BulletinText{fileName,
                        std::move(path),
                        std::move(read.lines),
                        TextStyle{read.charset, settings.tabs},
                        {},
                        bulletinList->textStyle};
}

void TBulletinDialog::showFileError(std::int16_t errorNumber, const char* fileName)
{
    // The name is the configuration's text, shown in its character set.
    showErrorBox(TRect(5, 6, 75, 19),
                 {"An error has occured.", "Error No: " + std::to_string(errorNumber),
                  "Module:readFile", std::string("Cannot open file: ") + (fileName ? fileName : ""),
                  65, bulletinList->textStyle});
}
