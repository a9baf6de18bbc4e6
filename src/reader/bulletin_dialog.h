#pragma once
#include <cstdint>
#include <string>

#include "framework/dialog.h"
#include "reader/text_store.h"

class TBulletinList;
class TScrollBar;
struct ReadingSession;

// The Select Bulletin dialog: the list of today's bulletins, read from the configuration file
// at configPath, from which they are opened. The session must outlive the dialog.
class TBulletinDialog : public TDialog {
public:
    TBulletinDialog(const char* aConfigPath, ReadingSession& aSession);
    ~TBulletinDialog() override;
    void handleEvent(TEvent& event) override;

    // Opens the focused entry's bulletin and runs its display window until it closes.
    void openBulletin();
    // Reads the bulletin's file, from beside the configuration where the name is not found
    // as it stands; a file that cannot be opened ends the program.
    BulletinText readFile(const char* fileName);
    // The file error box; returns when the user has closed it.
    void showFileError(std::int16_t errorNumber, const char* fileName);

    TBulletinList* bulletinList;
    TScrollBar* listScrollBar;

private:
    std::string configPath;
    ReadingSession& session;
};
