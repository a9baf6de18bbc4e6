#pragma once

// The About box and the three Help boxes. Each builds its box, runs it on the desktop and
// destroys it, changing nothing else.
void showAbout();
void showAppHelp();
void showListHelp();
void showBulletinHelp();
