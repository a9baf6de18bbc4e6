#include "reader/find_dialog.h"

#include "framework/button.h"
#include "framework/commands.h"
#include "framework/desk_top.h"
#include "framework/dialog.h"
#include "framework/input_line.h"
#include "framework/program.h"

bool showFindDialog(FindText& text)
{
    auto* d = new TDialog(TRect(0, 0, 44, 8), "Find");
    d->options |= ofCentered;
    auto* field = new TInputLine(TRect(3, 2, 41, 3), findTextLength);
    d->insert(field);
    d->insert(new TButton(TRect(10, 4, 20, 6), "~O~K", cmOK, bfDefault));
    d->insert(new TButton(TRect(22, 4, 34, 6), "Cancel", cmCancel, bfNormal));
    // The buttons came in after the field; the field is the one that takes the keys.
    field->select();
    field->setGlyphs(text);
    const bool ok = TProgram::deskTop->execView(d) == cmOK;
    if (ok)
        text = field->glyphs();
    destroy(d);
    return ok;
}
