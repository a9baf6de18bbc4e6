#pragma once
#include "framework/program.h"

class TStatusLine;

class TBulletinApp : public TApplication {
public:
    TBulletinApp(int argc, char** argv);
    ~TBulletinApp() override;

    void handleEvent(TEvent& event) override;
    // Opens the Select Bulletin dialog and returns when it has closed.
    void bulletinMenu();

    static TStatusLine* initStatusLine(TRect r);
};
