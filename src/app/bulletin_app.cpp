#include "app/bulletin_app.h"

#include <algorithm>
#include <cstring>

#include "app/header_lines.h"
#include "framework/desk_top.h"
#include "framework/keys.h"
#include "framework/status_line.h"
#include "platform/file_lookup.h"
#include "program_common/commands.h"
#include "program_common/help_boxes.h"
#include "reader/bulletin_dialog.h"

TBulletinApp::TBulletinApp(int argc, char** argv)
    : TProgInit(&TBulletinApp::initStatusLine, &TProgram::initMenuBar, &TProgram::initDeskTop)
{
    const char* path = (argc == 2 && argv && argv[1]) ? argv[1] : "QXDATA.DAT";
    // main refuses longer paths before the screen starts.
    configPath.assign(path, std::min<std::size_t>(std::strlen(path), maxConfigPathLength));
    insertHeaderLines(
        *this, platform::besideConfiguration(platform::bannerFileName, configPath.c_str()).c_str());
    bulletinMenu();
}

TBulletinApp::~TBulletinApp() = default;

TStatusLine* TBulletinApp::initStatusLine(TRect r)
{
    // Keeps only the bottom row: with r.b.y at 25 the line covers row 24.
    r.a.y = r.b.y - 1;
    return new TStatusLine(
        r, *new TStatusDef(0, 0xFFFF) + *new TStatusItem("~Alt-X~ Quit", kbAltX, cmQuit) +
               *new TStatusItem("~Alt-B~ Bulletin Menu", kbAltB, cmBulletinMenu) +
               *new TStatusItem("~F1~ Help", kbF1, cmHelp) +
               *new TStatusItem("~F3~ Print", kbF3, cmPrint) +
               *new TStatusItem("~F10~ About", kbF10, cmAbout));
}

void TBulletinApp::bulletinMenu()
{
    TView* d = validView(new TBulletinDialog(configPath.c_str(), session));
    if (d)
        deskTop->execView(d);
    destroy(d);
}

void TBulletinApp::handleEvent(TEvent& event)
{
    TApplication::handleEvent(event);
    if (event.what != evCommand)
        return;
    switch (event.message.command) {
    case cmHelp:
        showAppHelp();
        clearEvent(event);
        break;
    case cmAbout:
        showAbout();
        clearEvent(event);
        break;
    case cmBulletinMenu:
        bulletinMenu();
        clearEvent(event);
        break;
    // cmPrint has no case here, so its event stays uncleared.
    default: break;
    }
}
