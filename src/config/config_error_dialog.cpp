#include <cstdio>
#include <new>

#include "config/bulletin_list.h"
#include "config/config_reader.h"
#include "framework/button.h"
#include "framework/commands.h"
#include "framework/desk_top.h"
#include "framework/dialog.h"
#include "framework/program.h"
#include "framework/static_text.h"

void TBulletinList::showConfigError(std::int16_t status, std::uint16_t kind, const char* fieldName)
{
    // The caller ends the program whatever happens here, so a dialog that cannot be built is
    // simply not shown.
    auto* d = new (std::nothrow) TDialog(TRect(20, 6, 60, 19), "-- ERROR!! --");
    if (!d)
        return;
    d->insert(new TStaticText(TRect(2, 2, 25, 3), "Error reading config."));
    d->insert(new TStaticText(TRect(2, 3, 30, 4), "Please note the following:"));

    char line[32];
    std::snprintf(line, sizeof line, "Line No: %d", static_cast<int>(status));
    d->insert(new TStaticText(TRect(2, 5, 30, 6), line));
    d->insert(new TStaticText(TRect(2, 6, 30, 7), "Module:BuildArray"));

    char last[64];
    if (kind == static_cast<std::uint16_t>(ConfigFaultKind::open))
        std::snprintf(last, sizeof last, "Error on Open");
    else
        std::snprintf(last, sizeof last, "Error on field: %s", fieldName ? fieldName : "");
    d->insert(new TStaticText(TRect(2, 8, 30, 9), last));

    d->insert(new TButton(TRect(15, 10, 25, 12), "~O~K", cmOK, bfDefault));

    // OK, Enter, Esc and the close icon all just close the notice.
    TProgram::deskTop->execView(d);
    destroy(d);
}
