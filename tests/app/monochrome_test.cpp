// Every box and the display window on a terminal without colour (NO_COLOR, or a terminal
// that has none): the layout is the colour one, and the monochrome palette leaves only four
// looks, each chosen so that every view reads cleanly.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "config/bulletin_list.h"
#include "config/config_file_name.h"
#include "framework/keys.h"
#include "framework/scroll_bar.h"
#include "reader/bulletin_dialog.h"
#include "reader/bulletin_state.h"
#include "support/program_run.h"
#include "support/scoped_settings.h"
#include "support/screen_text.h"

namespace {

using platform::HeadlessDriver;

// Given by size, unlike a TRect: {19, 6, 44, 16} takes columns 19 to 62 and rows 6 to 21. The
// regions of the boxes are a little larger than the boxes, so that the shadow and the cells around
// it are compared as well.
struct Region {
    int left, top, width, height;
};

// The cells of a region as rows of text, each row after a line feed and the last one ended
// too, as the raw string literals below are written.
std::string textPicture(const HeadlessDriver& d, Region r)
{
    std::string s = "\n";
    for (int y = r.top; y < r.top + r.height; ++y)
        s += utf8Text(d, r.left, y, r.width) + "\n";
    return s;
}

// The same cells by their look: '.' plain (0x07), 'B' bold (0x0F), 'R' reverse (0x70),
// 'b' reverse bold (0x78); any other attribute, which a monochrome terminal would show by
// guesswork, is '?'.
std::string lookPicture(const HeadlessDriver& d, Region r)
{
    std::string s = "\n";
    for (int y = r.top; y < r.top + r.height; ++y) {
        // One character for each cell, so this picture can be read against the text picture column
        // by column. In the Select Bulletin case BBB stands at 3 to 5, just under the "[■]" of the
        // frame, which is at columns 9 to 11 of the screen as the region starts at 6.
        for (int x = r.left; x < r.left + r.width; ++x) {
            // The high digit is the background and the low one the foreground. The colour 0x74,
            // which the status line's hot keys have on a colour terminal, would come out as '?'
            // here; the expected picture has 'b' for them.
            switch (d.attr(x, y)) {
            case 0x07: s += '.'; break;
            case 0x0F: s += 'B'; break;
            case 0x70: s += 'R'; break;
            case 0x78: s += 'b'; break;
            // No expected picture holds a '?', so one stray attribute is enough to fail its case,
            // and its place in the picture tells which cell it was.
            default: s += '?'; break;
            }
        }
        s += '\n';
    }
    return s;
}

// Kept as copies, because the driver they are read from is gone by the time the caller compares
// them. With two strings, a wrong layout and a wrong attribute fail separately.
struct Pictures {
    std::string text, looks;
};

// The whole program on a terminal without colour, with two bulletins; the script's keys lead
// to the level, whose region is taken when the program waits at it.
Pictures programAt(const std::vector<std::uint16_t>& keys, Region r)
{
    ProgramRun p;
    // This counter is a global and lives on from one run to the next within the test process. The
    // display window's picture has a 1 in its frame, which would otherwise depend on how many
    // windows were opened before.
    lastWindowNumber = 0;
    // Set before run(), so that the program finds a terminal without colour from its first drawing
    // on.
    p.driver().setMonochrome(true);
    // The list opens with its bar on the first entry, so Enter leads to MENU.TXT. The second entry
    // is there to be seen beside it: "Canteen menu" is in reverse and "Fire drill" plain.
    p.dir.write("QXDATA.DAT", currentRecord("MENU.TXT", "Canteen menu") + currentRecord("FIRE.TXT", "Fire drill"));
    // The tabs are shown as the glyph that CP437 has for byte 9, one column wide, hence
    // "Monday○Soup" in the window's picture.
    p.dir.write("MENU.TXT", "Monday\tSoup\nTuesday\tFish\n");
    p.dir.write("FIRE.TXT", "Leave by the stairs.\n");
    for (std::uint16_t k : keys)
        p.driver().key(k);
    // Filled from inside run() through the reference the check holds. If the keys do not lead as
    // far as the check, both strings stay empty and the case fails on each.
    Pictures got;
    p.driver().check([&](const HeadlessDriver& d) {
        got = {textPicture(d, r), lookPicture(d, r)};
    });
    // Nothing in the script quits the program: the run ends when the script is used up, at
    // whatever level the keys have reached. That is why exhausted() is not asserted here, as it is
    // in tests that play a script to a proper end, and why a case needs no keys for its way out.
    p.run();
    return got;
}

// A box shown on its own on a monochrome terminal, over the bare desktop.
Pictures boxAlone(const std::function<void()>& show, Region r)
{
    // The order matters: the terminal is made and set to monochrome before the application is
    // built on it, and, being declared first, it is destroyed after it.
    HeadlessTerminal terminal;
    terminal.driver.setMonochrome(true);
    // Not used by name again. It is there for what its construction sets up, the desktop and the
    // screen that a box needs; no banner and no Select Bulletin dialog come with it, so the box
    // stands over the bare pattern.
    TApplication app;
    Pictures got;
    // The Esc after the check is needed here: show() runs the box until it is closed, and only
    // then does it return to this function. The script must be queued before show() is called, for
    // nothing after that line runs while the box is open.
    terminal.driver.check([&](const HeadlessDriver& d) {
        got = {textPicture(d, r), lookPicture(d, r)};
    }).key(kbEsc);
    show();
    return got;
}

struct MonoCase {
    const char* name;
    // A function rather than finished pictures: each case then runs inside the loop, under its own
    // trace, and not while the table is being built. It also lets a case set up what it needs just
    // before its run, such as the printer setting.
    std::function<Pictures()> take;
    // Raw literals that begin right after a line feed, as textPicture and lookPicture do. Blank
    // cells at the end of a row count, so an editor that strips trailing spaces from these lines
    // breaks the comparison.
    const char* text;
    const char* looks;
};

// Some looks recur in the pictures. The close mark of a frame is bold, and so are the zoom mark
// and the lower right corner of the display window. A shadow is reverse, two columns wide to the
// right from the second row of the box on, and one row deep below it, starting two columns in. The
// OK button is reverse with its hot letter in reverse bold; About's has no such letter, in keeping
// with O not closing that box.
TEST(Monochrome, EveryBoxAndTheWindowReadCleanly)
{
    // The runs of the whole program write their files through the directory of their own
    // ProgramRun and do not depend on this one.
    ScratchDir dir;  // the configuration of the two boxes that are shown on their own
    dir.write("QXDATA.DAT", currentRecord("MENU.TXT", "Canteen menu"));
    // The program starts with Select Bulletin open, so no keys are needed for the first case, and
    // F1 or F10 open their box over that dialog. Its shadow shows beneath them: it lies on screen
    // row 18, which is row 12 of the list Help region, starting at 6, and row 15 of the About
    // region, starting at 3. After Enter the display window is the level, and F1 brings the
    // bulletin Help instead.
    const MonoCase cases[] = {
        {"Select Bulletin", [] { return programAt({}, {6, 6, 70, 14}); },
         R"(
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░╔═[■]═══════════════════ Select Bulletin ════════════════════════╗░░░
░║ Canteen menu                                                  ▲║░░░
░║ Fire drill                                                    ■║░░░
░║                                                               ▒║░░░
░║                                                               ▒║░░░
░║                                                               ▒║░░░
░║                                                               ▒║░░░
░║                                                               ▒║░░░
░║                                                               ▒║░░░
░║                                                               ▼║░░░
░╚════════════════════════════════════════════════════════════════╝░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
)",
         R"(
......................................................................
...BBB................................................................
..RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR..RR.
...................................................................RR.
...................................................................RR.
...................................................................RR.
...................................................................RR.
...................................................................RR.
...................................................................RR.
...................................................................RR.
...................................................................RR.
...................................................................RR.
...RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR.
......................................................................
)"},
        {"list Help", [] { return programAt({kbF1}, {13, 6, 56, 16}); },
         R"(
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
─╔═[■]═════════════════  HELP  ═════════════════════╗───
e║                                                  ║   
 ║ Use up/down arrow keys and enter to select.      ║   
 ║ To Quit to DOS Press ALT-X.                      ║   
 ║ To Close a window Press ESC or                   ║   
 ║ click on the square in the upper left.           ║   
 ║ You may also use a mouse to select options.      ║   
 ║ Read Bulletin and press F3 to print a copy.      ║   
 ║                                                  ║   
 ║                        OK   ▄                    ║   
─║                      ▀▀▀▀▀▀▀▀                    ║───
░╚══════════════════════════════════════════════════╝░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
)",
         R"(
........................................................
...BBB..................................................
.....................................................RR.
.....................................................RR.
.....................................................RR.
.....................................................RR.
.....................................................RR.
.....................................................RR.
.....................................................RR.
.....................................................RR.
.......................RRRbRRRR......................RR.
.....................................................RR.
R....................................................RRR
...RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR.
........................................................
........................................................
)"},
        {"About", [] { return programAt({kbF10}, {20, 3, 40, 19}); },
         R"(
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░╔═[■]══ About Quillory ═══════╗░░░░░
░░░░║                             ║░░░░░
────║         Quillory            ║─────
u   ║       version 2.0           ║     
    ║ Written in C++ with its     ║     
    ║ own text-mode framework     ║     
    ║                             ║     
    ║         (c) 2026            ║     
    ║        Ferrandane           ║     
    ║   All rights reserved       ║     
    ║                             ║     
    ║                             ║     
────║            OK    ▄          ║─────
░░░░║         ▀▀▀▀▀▀▀▀▀▀          ║░░░░░
░░░░╚═════════════════════════════╝░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
)",
         R"(
........................................
........................................
......BBB...............................
...................................RR...
...................................RR...
...................................RR...
...................................RR...
...................................RR...
...................................RR...
...................................RR...
...................................RR...
...................................RR...
...................................RR...
...................................RR...
.............RRRRRRRRRR............RR...
RRRR...............................RRRRR
...................................RR...
......RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR...
........................................
)"},
        {"display window", [] { return programAt({kbEnter}, {0, 0, 80, 25}); },
         R"(
                                                                                
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░ Ferrandane ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░ QUILLORY ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
╔═[■]═════════════════════════ Bulletin Display ═══════════════════════1═[↑]═╗░░
║Monday○Soup                                                                 ▲░░
║Tuesday○Fish                                                                ■░░
║                                                                            ▒░░
║                                                                            ▒░░
║                                                                            ▒░░
║                                                                            ▒░░
║                                                                            ▒░░
║                                                                            ▒░░
║                                                                            ▒░░
║                                                                            ▒░░
║                                                                            ▒░░
║                                                                            ▒░░
║                                                                            ▒░░
║                                                                            ▒░░
║                                                                            ▒░░
║                                                                            ▒░░
║                                                                            ▒░░
║                                                                            ▼░░
╚═◄■▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒►─┘░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
 Alt-X Quit  Alt-B Bulletin Menu  F1 Help  F3 Print  F10 About                  
)",
         R"(
RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR
..................................RRRRRRRRRRRR..................................
...................................RRRRRRRRRR...................................
..BBB....................................................................BBB....
..............................................................................RR
..............................................................................RR
..............................................................................RR
..............................................................................RR
..............................................................................RR
..............................................................................RR
..............................................................................RR
..............................................................................RR
..............................................................................RR
..............................................................................RR
..............................................................................RR
..............................................................................RR
..............................................................................RR
..............................................................................RR
..............................................................................RR
..............................................................................RR
..............................................................................RR
..............................................................................RR
............................................................................BBRR
..RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR
RbbbbbRRRRRRRbbbbbRRRRRRRRRRRRRRRRbbRRRRRRRbbRRRRRRRRbbbRRRRRRRRRRRRRRRRRRRRRRRR
)"},
        {"Find box",
         [] {
             // F7 opens the Find box over the display window, and each letter is a key of its own.
             // The picture is taken with the text typed but OK not yet pressed. The field is
             // reverse over its whole width, typed letters and empty cells alike, and so is OK,
             // the button that Enter stands for, while Cancel stays plain; that is how the two are
             // told apart without colour.
             return programAt({kbEnter, kbF7, bk::charKey('S'), bk::charKey('o'), bk::charKey('u'), bk::charKey('p')},
                              {16, 7, 48, 12});
         },
         R"(
                                                
  ╔═[■]══════════════ Find ══════════════════╗  
  ║                                          ║  
  ║   Soup                                   ║  
  ║                                          ║  
  ║             OK   ▄     Cancel  ▄         ║  
  ║           ▀▀▀▀▀▀▀▀    ▀▀▀▀▀▀▀▀▀▀         ║  
  ║                                          ║  
  ╚══════════════════════════════════════════╝  
                                                
                                                
                                                
)",
         R"(
................................................
....BBB.........................................
..............................................RR
.....RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR...RR
..............................................RR
.............RRRbRRRR.........................RR
..............................................RR
..............................................RR
..............................................RR
....RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR
................................................
................................................
)"},
        {"printer fault on the bottom row",
         [] {
             // On Linux /dev/full can be opened, but a write to it fails with "No space left on
             // device". So the fault comes from the writing and not from the opening, and needs no
             // full disk. The setting is held by a local, which must live until programAt has
             // returned.
             ScopedSettings printer = printingTo("/dev/full");
             // One row is enough, as the fault line takes the place of the status line on row 24.
             // It is plain where the status line is reverse, with its two keys in bold: "Enter" at
             // columns 47 to 51 and "Esc" at 60 to 62.
             return programAt({kbEnter, kbF3}, {0, 24, 80, 1});
         },
         
         R"(
 Printer write fault: No space left on device  Enter Retry  Esc Cancel          
)",
         R"(
...............................................BBBBB........BBB.................
)"},
        {"bulletin Help", [] { return programAt({kbEnter, kbF1}, {10, 6, 60, 16}); },
         R"(
                                                            
  ╔═[■]═══════════════════  HELP  ═══════════════════════╗  
  ║                                                      ║  
  ║ Use up/down arrow keys and PgUp/PgDn to scroll.      ║  
  ║ To Quit to DOS Press ALT-X.                          ║  
  ║ To Close a window Press ESC or                       ║  
  ║ click on the square in the upper left.               ║  
  ║ You may also use a mouse to select options.          ║  
  ║ Press F3 to print a copy of this bulletin.           ║  
  ║                                                      ║  
  ║                          OK   ▄                      ║  
  ║                        ▀▀▀▀▀▀▀▀                      ║  
  ╚══════════════════════════════════════════════════════╝  
                                                            
                                                            
                                                            
)",
         R"(
............................................................
....BBB.....................................................
..........................................................RR
..........................................................RR
..........................................................RR
..........................................................RR
..........................................................RR
..........................................................RR
..........................................................RR
..........................................................RR
..........................RRRbRRRR........................RR
..........................................................RR
..........................................................RR
....RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR
............................................................
............................................................
)"},
        {"configuration error box",
         [] {
             return boxAlone([] {
                 // No command line is read for a box shown on its own, so the name of the
                 // configuration is put in place by hand, before the list is built.
                 std::strcpy(configFileName, "QXDATA.DAT");
                 // The list is given the bar's address, so the bar is declared first and outlives
                 // it. With exclusive right edges the list takes columns 1 to 63 and the bar
                 // column 64, side by side as in the Select Bulletin picture.
                 TScrollBar bar(TRect(64, 1, 65, 10));
                 TBulletinList list(TRect(1, 1, 64, 10), 1, &bar);
                 // Called directly, so that the box can be shown without a configuration that
                 // fails to open. The list itself is not drawn: the picture has only the box over
                 // the desktop. It is 40 columns wide and starts at (80 - 40) / 2 = 20, one column
                 // into the region.
                 list.showConfigError(2, 2, "");
             }, {19, 6, 44, 16});
         },
         
         R"(
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░╔═[■]═══════ -- ERROR!! -- ════════════╗░░░
░║                                      ║░░░
░║ Error reading config.                ║░░░
░║ Please note the following:           ║░░░
░║                                      ║░░░
░║ Line No: 2                           ║░░░
░║ Module:BuildArray                    ║░░░
░║                                      ║░░░
░║ Error on Open                        ║░░░
░║                                      ║░░░
░║                  OK   ▄              ║░░░
░║                ▀▀▀▀▀▀▀▀              ║░░░
░╚══════════════════════════════════════╝░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
)",
         R"(
............................................
...BBB......................................
.........................................RR.
.........................................RR.
.........................................RR.
.........................................RR.
.........................................RR.
.........................................RR.
.........................................RR.
.........................................RR.
.........................................RR.
.................RRRbRRRR................RR.
.........................................RR.
.........................................RR.
...RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR.
............................................
)"},
        {"file error box",
         [] {
             return boxAlone([] {
                 std::strcpy(configFileName, "QXDATA.DAT");
                 // Only built, not run, as showFileError is a member and needs an object. The
                 // picture therefore shows no Select Bulletin dialog behind the box.
                 TBulletinDialog dialog;
                 // Called directly and not through readFile, which ends the program with exit code
                 // 1 once this box is closed and would take the test process with it. The file
                 // need not be missing either: the number and the name are shown as passed. The
                 // box is 70 columns wide and starts at (80 - 70) / 2 = 5, again one column into
                 // its region.
                 dialog.showFileError(2, "MISSING.TXT");
             }, {4, 6, 74, 16});
         },
         
         R"(
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░╔═[■]══════════════════════ -- ERROR!! -- ═══════════════════════════╗░░░
░║                                                                    ║░░░
░║ An error has occured.                                              ║░░░
░║ Please note the following:                                         ║░░░
░║                                                                    ║░░░
░║ Error No: 2                                                        ║░░░
░║ Module:readFile                                                    ║░░░
░║                                                                    ║░░░
░║ Cannot open file: MISSING.TXT                                      ║░░░
░║                                                                    ║░░░
░║                  OK   ▄                                            ║░░░
░║                ▀▀▀▀▀▀▀▀                                            ║░░░
░╚════════════════════════════════════════════════════════════════════╝░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
)",
         R"(
..........................................................................
...BBB....................................................................
.......................................................................RR.
.......................................................................RR.
.......................................................................RR.
.......................................................................RR.
.......................................................................RR.
.......................................................................RR.
.......................................................................RR.
.......................................................................RR.
.......................................................................RR.
.................RRRbRRRR..............................................RR.
.......................................................................RR.
.......................................................................RR.
...RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR.
..........................................................................
)"},
    };
    for (const MonoCase& c : cases) {
        // The comparisons stand on the same two lines for all the cases, so the trace is what
        // tells in a failure which box it was.
        SCOPED_TRACE(c.name);
        Pictures got = c.take();
        // The message repeats the picture as a raw string literal with real line breaks, so it can
        // be read as a screen and, after an intended change of layout, copied into the table.
        // EXPECT rather than ASSERT lets the looks be compared even when the text differs.
        EXPECT_EQ(got.text, c.text) << "R\"(" << got.text << ")\"";
        EXPECT_EQ(got.looks, c.looks) << "R\"(" << got.looks << ")\"";
    }
}

}  // namespace
