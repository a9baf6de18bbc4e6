#pragma once
#include <string>

#include "framework/program.h"
#include "reader/reading_session.h"

class TStatusLine;

// The longest configuration path the program takes.
constexpr int maxConfigPathLength = 40;

class TBulletinApp : public TApplication {
public:
    // One argument is the configuration path; otherwise it is QXDATA.DAT.
    TBulletinApp(int argc, char** argv);
    ~TBulletinApp() override;

    void handleEvent(TEvent& event) override;
    // Opens the Select Bulletin dialog and returns when it has closed.
    void bulletinMenu();

    static TStatusLine* initStatusLine(TRect r);

    const ReadingSession& readingSession() const { return session; }

private:
    std::string configPath;
    ReadingSession session;
};
