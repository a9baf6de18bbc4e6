#pragma once
#include <cstdint>

#include "framework/list_viewer.h"

class TScrollBar;

// The list of the bulletins current today. It owns the entry table, which its constructor
// loads from the configuration file (BuildArray); a bad file ends the program.
class TBulletinList : public TListViewer {
public:
    static constexpr int maxEntries = 20;
    static constexpr int titleSize = 56;     // 55 characters and the NUL
    static constexpr int fileNameSize = 41;  // 40 characters and the NUL

    TBulletinList(const TRect& bounds, std::uint16_t aNumCols, TScrollBar* aVScrollBar);
    ~TBulletinList() override;
    void handleEvent(TEvent& event) override;
    void getText(char* dest, short item, short maxLen) override;

    // Reads the configuration file named by configFileName into the entry table.
    void BuildArray();
    // The configuration error dialog; returns when the user has closed it.
    void showConfigError(std::int16_t status, std::uint16_t kind, const char* fieldName);

    char titles[maxEntries][titleSize];
    char fileNames[maxEntries][fileNameSize];
    char recFileName[fileNameSize];
    char recTitle[titleSize];
    char recCode[2];
    char recParam1[7];
    char recParam2[7];
    std::int16_t entryCount = 0;
    std::int16_t itemCount = 0;
};

// A YYMMDD field as the loader reads it: the decimal conversion of a 32-bit integer (leading
// white space, one sign, digits; 0 without digits), widened to YYYYMMDD with 93 as the first
// year of the 1900s.
std::int32_t widenDate(const char* field);
