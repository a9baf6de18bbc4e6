/*
 * Gives a window dialog behaviour by translating keys into events and ending the modal run on a
 * closing command. Esc and Enter are not acted on directly: each queues a new event, so Enter
 * reaches whichever button is the default at that time, and that button's command then comes back
 * here to close the dialog.
 */
#include "framework/dialog.h"

#include "framework/commands.h"
#include "framework/keys.h"
#include "framework/program.h"

TDialog::TDialog(const TRect& bounds, const char* aTitle)
    : TWindowInit(&TDialog::initFrame), TWindow(bounds, aTitle, wnNoNumber)
{
    growMode = 0;
    flags = wfMove | wfClose;
}

TPalette TDialog::getPalette() const
{
    // Entries count from 1: a button's colour 4 maps to 10 in its own palette, and 10 here is
    // grayDialog + 9.
    static constexpr char p[] = {
        appColor::grayDialog + 0,  appColor::grayDialog + 1,  appColor::grayDialog + 2,
        appColor::grayDialog + 3,  appColor::grayDialog + 4,  appColor::grayDialog + 5,
        appColor::grayDialog + 6,  appColor::grayDialog + 7,  appColor::grayDialog + 8,
        appColor::grayDialog + 9,  appColor::grayDialog + 10, appColor::grayDialog + 11,
        appColor::grayDialog + 12, appColor::grayDialog + 13, appColor::grayDialog + 14,
        appColor::grayDialog + 15, appColor::grayDialog + 16, appColor::grayDialog + 17,
        appColor::grayDialog + 18};
    return TPalette(p, sizeof p);
}

void TDialog::handleEvent(TEvent& event)
{
    // The window and its views go first; only keys they leave uncleared are translated below.
    TWindow::handleEvent(event);
    switch (event.what) {
    case evKeyDown:
        if (event.keyDown.keyCode == kbEsc) {
            TEvent e;
            e.setCommand(evCommand, cmCancel, nullptr);
            putEvent(e);
            clearEvent(event);
        } else if (event.keyDown.keyCode == kbTab || event.keyDown.keyCode == kbShiftTab) {
            selectNext(event.keyDown.keyCode == kbShiftTab);
            clearEvent(event);
        } else if (event.keyDown.keyCode == kbEnter) {
            TEvent e;
            e.setCommand(evBroadcast, cmDefault, nullptr);
            putEvent(e);
            clearEvent(event);
        }
        break;
    case evCommand:
        switch (event.message.command) {
        case cmOK:
        case cmCancel:
        case cmYes:
        case cmNo:
            // When not modal, the command stays uncleared for others to handle.
            if (state & sfModal) {
                endModal(event.message.command);
                clearEvent(event);
            }
            break;
        default: break;
        }
        break;
    default: break;
    }
}

bool TDialog::valid(std::uint16_t command)
{
    // Cancelling skips the views' validation, so bad input cannot block it.
    return command == cmCancel ? true : TGroup::valid(command);
}
