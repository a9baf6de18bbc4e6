#pragma once
#include <string>

#include "platform/text_decoding.h"
#include "reader/bulletin_reader.h"

// A bulletin as read for its display window: its file, its lines in file order (at most
// maxBulletinLines) and how they are shown (the character set they were read in and the tab
// stops).
struct BulletinText {
    std::string fileName;  // as the configuration names it
    std::string path;      // where it was read from: the name, or beside the configuration
    BulletinLines lines;
    platform::TextStyle style;
    // Its title in the list, in UTF-8, for naming the print job (printJobTitle).
    std::string title;
    // How the configuration's texts show, the file's name among them (as the error box does).
    platform::TextStyle nameStyle;
};
