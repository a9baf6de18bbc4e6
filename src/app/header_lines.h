#pragma once

class TGroup;

// Puts the two banner lines on screen rows 1 and 2 of the application: from the header
// message file when it can be opened, else the two built-in lines.
void insertHeaderLines(TGroup& application, const char* headerFileName);
