#pragma once
#include <cstdint>

#include "config/config_reader.h"
#include "framework/list_viewer.h"

class TScrollBar;

// The list of the bulletins current today. Its constructor loads the entries from the
// configuration file (BuildArray); a bad file ends the program.
class TBulletinList : public TListViewer {
public:
    // Loads the entries from the configuration file at configPath.
    TBulletinList(const TRect& bounds, std::uint16_t aNumCols, TScrollBar* aVScrollBar,
                  const char* configPath);
    ~TBulletinList() override;
    void handleEvent(TEvent& event) override;
    void getText(char* dest, short item, short maxLen) override;

    // Reads the configuration file into the entries.
    void BuildArray(const char* configPath);
    // The configuration error dialog; returns when the user has closed it.
    void showConfigError(std::int16_t status, std::uint16_t kind, const char* fieldName);

    BulletinEntries entries{};
    std::int16_t itemCount = 0;
};

// The entry after `focused` (wrapping past the end, `focused` itself last) whose title begins
// with the letter or digit c, case and leading blanks aside; -1 when none does, or c is no
// letter or digit.
short nextEntryStartingWith(const char (*titles)[BulletinEntries::titleSize], int count,
                            int focused, char c);
