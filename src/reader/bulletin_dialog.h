#pragma once
#include <cstdint>

#include "framework/dialog.h"

class TBulletinList;
class TScrollBar;

// The Select Bulletin dialog: the list of today's bulletins, from which they are opened.
class TBulletinDialog : public TDialog {
public:
    TBulletinDialog();
    ~TBulletinDialog() override;
    void handleEvent(TEvent& event) override;

    // Opens the focused entry's bulletin and runs its display window until it closes.
    void openBulletin();
    // Loads the file into the text store; a file that cannot be opened ends the program.
    void readFile(const char* fileName);
    // The file error box; returns when the user has closed it.
    void showFileError(std::int16_t errorNumber, const char* fileName);

    TBulletinList* bulletinList;
    TScrollBar* listScrollBar;
};
