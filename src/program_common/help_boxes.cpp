/*
 * Builds modal boxes from static texts and a button and runs them on the desktop. The help boxes
 * share one routine that stacks their lines, while the About box lays out a single multi-line
 * text. Both end in the same helper, which waits for the box to close and then frees it.
 */
#include "program_common/help_boxes.h"

#include <initializer_list>

#include "framework/button.h"
#include "framework/commands.h"
#include "framework/desk_top.h"
#include "framework/dialog.h"
#include "framework/program.h"
#include "framework/static_text.h"

namespace {

// Takes over d, which must come from new; the caller's pointer is dead afterwards. The result of
// execView is dropped.
void runAndDestroy(TDialog* d)
{
    TProgram::deskTop->execView(d);
    destroy(d);
}

struct HelpLine {
    // Exclusive right column inside the box: text starts at column 2, so 46 leaves 44 cells.
    int right;
    const char* text;
};

// A Help box: one one-row static text per line from row 2 down, then the OK button.
void showHelp(TRect bounds, std::initializer_list<HelpLine> lines, TRect button)
{
    auto* d = new TDialog(bounds, " HELP ");
    int row = 2;
    for (const HelpLine& l : lines) {
        d->insert(new TStaticText(TRect(2, row, l.right, row + 1), l.text));
        // Six lines fill rows 2 to 7, clear of the callers' button at row 9.
        ++row;
    }
    d->insert(new TButton(button, "~O~K", cmOK, bfDefault));
    runAndDestroy(d);
}

}  // namespace

void showAbout()
{
    // The last two literals are split after \x03 because F and A are hex digits and would be read
    // into the escape.
    auto* d = new TDialog(TRect(0, 0, 31, 15), "About Quillory");
    // clang-format off
    d->insert(new TStaticText(TRect(2, 2, 26, 12),
                              "\x03Quillory\n"
                              "\x03version 2.0\n"
                              "\x03Written in C++ with its\n"
                              "\x03own text-mode framework\n"
                              "\x03\n"
                              "\x03(c) 2026\n"
                              "\x03" "Ferrandane\n"
                              "\x03" "All rights reserved"));
    // clang-format on
    d->insert(new TButton(TRect(8, 12, 20, 14), " OK", cmOK, bfDefault));
    // The rectangle at 0, 0 gives the size; centring sets the place.
    d->options |= ofCentered;
    runAndDestroy(d);
}

void showAppHelp()
{
    showHelp(TRect(14, 6, 66, 18),
             {{46, "To Display Bulletin List Press ALT-B."},
              {46, "To Quit to DOS Press ALT-X."},
              {46, "To Close a window Press ESC or"},
              {46, "click on the square in the upper left."},
              {46, "You may also use a mouse to select options."}},
             TRect(21, 9, 31, 11));
}

void showListHelp()
{
    showHelp(TRect(14, 6, 66, 18),
             {{46, "Use up/down arrow keys and enter to select."},
              {46, "To Quit to DOS Press ALT-X."},
              {46, "To Close a window Press ESC or"},
              {46, "click on the square in the upper left."},
              {46, "You may also use a mouse to select options."},
              {46, "Read Bulletin and press F3 to print a copy."}},
             TRect(21, 9, 31, 11));
}

void showBulletinHelp()
{
    // Four columns wider than the other help boxes: the first line's 47 characters would not fit
    // in 44 cells.
    showHelp(TRect(12, 6, 68, 18),
             {{54, "Use up/down arrow keys and PgUp/PgDn to scroll."},
              {46, "To Quit to DOS Press ALT-X."},
              {46, "To Close a window Press ESC or"},
              {46, "click on the square in the upper left."},
              {46, "You may also use a mouse to select options."},
              {46, "Press F3 to print a copy of this bulletin."}},
             TRect(23, 9, 33, 11));
}
