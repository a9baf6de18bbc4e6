#include "config/error_box.h"

#include <new>

#include "framework/button.h"
#include "framework/commands.h"
#include "framework/desk_top.h"
#include "framework/dialog.h"
#include "framework/program.h"
#include "framework/static_text.h"

void showErrorBox(const TRect& bounds, const ErrorBoxText& text)
{
    auto* d = new (std::nothrow) TDialog(bounds, "-- ERROR!! --");
    if (!d)
        return;
    d->insert(new TStaticText(TRect(2, 2, 25, 3), text.heading));
    d->insert(new TStaticText(TRect(2, 3, 30, 4), "Please note the following:"));
    d->insert(new TStaticText(TRect(2, 5, 30, 6), text.number.c_str()));
    d->insert(new TStaticText(TRect(2, 6, 30, 7), text.module));
    // A control byte in the detail (a line feed in front of a file name) is shown as its
    // glyph, not taken as a line break.
    d->insert(new TVerbatimText(TRect(2, 8, 2 + text.detailWidth, 9), text.detail.c_str(),
                                text.detailStyle));
    d->insert(new TButton(TRect(15, 10, 25, 12), "~O~K", cmOK, bfDefault));
    TProgram::deskTop->execView(d);
    destroy(d);
}
