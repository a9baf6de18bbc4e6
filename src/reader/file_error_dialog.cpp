#include <string>

#include "config/bulletin_list.h"
#include "framework/button.h"
#include "framework/commands.h"
#include "framework/desk_top.h"
#include "framework/dialog.h"
#include "framework/program.h"
#include "framework/static_text.h"
#include "reader/bulletin_dialog.h"

void TBulletinDialog::showFileError(std::int16_t errorNumber, const char* fileName)
{
    auto* d = new TDialog(TRect(5, 6, 75, 19), "-- ERROR!! --");
    std::string text;
    d->insert(new TStaticText(TRect(2, 2, 25, 3), "An error has occured."));
    d->insert(new TStaticText(TRect(2, 3, 30, 4), "Please note the following:"));
    text = "Error No: " + std::to_string(errorNumber);
    d->insert(new TStaticText(TRect(2, 5, 30, 6), text.c_str()));
    d->insert(new TStaticText(TRect(2, 6, 30, 7), "Module:readFile"));
    text = std::string("Cannot open file: ") + (fileName ? fileName : "");
    // A name may hold control bytes (a blank line in the configuration puts a line feed in
    // front of the next name): each is shown as its glyph, not taken as a line break.
    d->insert(new TVerbatimText(TRect(2, 8, 67, 9), text.c_str(), bulletinList->textStyle));
    d->insert(new TButton(TRect(15, 10, 25, 12), "~O~K", cmOK, bfDefault));
    TProgram::deskTop->execView(d);
    destroy(d);
}
