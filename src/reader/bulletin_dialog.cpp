/*
 * Lets the user pick a bulletin from a scrolling list and read it in a modal window on top.
 * Opening an entry records its path for printing, fills the shared text store, runs the window
 * over that store and then empties it. Help, About and quit commands are handled here too.
 */
#include "reader/bulletin_dialog.h"

#include <cstring>

#include "config/bulletin_list.h"
#include "framework/desk_top.h"
#include "framework/program.h"
#include "framework/scroll_bar.h"
#include "program_common/commands.h"
#include "program_common/help_boxes.h"
#include "reader/bulletin_state.h"
#include "reader/bulletin_window.h"
#include "reader/text_store.h"

TBulletinDialog::TBulletinDialog()
    : TWindowInit(&TBulletinDialog::initFrame), TDialog(TRect(0, 0, 66, 11), "Select Bulletin")
{
    TRect r = getClipRect();
    r.grow(-1, -1);
    // Gives up one more column to the scroll bar: 1 to 65 becomes 1 to 64, where the bar starts.
    r.b.x--;
    listScrollBar = new TScrollBar(TRect(64, 1, 65, 10));
    bulletinList = new TBulletinList(r, 1, listScrollBar);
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
    if (bulletinList->range <= 0 || bulletinList->focused >= bulletinList->entryCount)
        return;
    short index = bulletinList->focused;
    std::strncpy(currentBulletinFile, bulletinList->fileNames[index], currentBulletinFileSize - 1);
    // strncpy adds no terminator when the path fills all 40 bytes.
    currentBulletinFile[currentBulletinFileSize - 1] = '\0';
    bulletinLineCount = 0;
    // Loading comes before the window is built, because the viewer's constructor takes its scroll
    // range from the stored lines.
    readFile(currentBulletinFile);
    ++lastWindowNumber;
    auto* window = new TBulletinWindow(TRect(0, 2, 78, 22), "Bulletin Display", lastWindowNumber);
    TProgram::deskTop->execView(window);
    destroy(window);
    // The window drew from the store, so the store goes only after the window.
    freeLines();
}
