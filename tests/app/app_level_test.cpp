// The application level: status line, the boxes and what each status key does with no
// dialog open.
#include <gtest/gtest.h>

#include "framework/keys.h"
#include "program_common/help_boxes.h"
#include "support/program_run.h"
#include "support/screen_text.h"

namespace {

using platform::HeadlessDriver;

bool shows(const HeadlessDriver& d, int y, const std::string& text)
{
    return utf8Row(d, y).find(text) != std::string::npos;
}

TEST(AppLevel, StatusLineShowsTheFiveItemsInOrder)
{
    ProgramRun p;
    p.dir.write("QXDATA.DAT", "");
    p.driver().check([](const HeadlessDriver& d) {
        EXPECT_EQ(utf8Row(d, 24).substr(0, 66),
                  " Alt-X Quit  Alt-B Bulletin Menu  F1 Help  F3 Print  F10 About    ");
        EXPECT_EQ(d.attr(2, 24), 0x74) << "hot part highlighted";
        EXPECT_EQ(d.attr(8, 24), 0x70);
        EXPECT_EQ(d.row(0), std::string(80, ' ')) << "the menu bar row stays empty";
    }).key(kbAltX);
    p.run();
}

// The boxes, each at its place with its texts (screen coordinates on 80 x 25).
struct BoxCase {
    const char* name;
    void (*show)();
    int left, top, width, height;
    std::vector<std::pair<int, std::string>> rows;  // screen row, text from left + 2
};

TEST(Boxes, EachAtItsPlaceWithItsTexts)
{
    const BoxCase cases[] = {
        {"application Help", &showAppHelp, 14, 7, 52, 12,
         {{9, "To Display Bulletin List Press ALT-B."}, {10, "To Quit to DOS Press ALT-X."},
          {11, "To Close a window Press ESC or"}, {12, "click on the square in the upper left."},
          {13, "You may also use a mouse to select options."}}},
        {"list Help", &showListHelp, 14, 7, 52, 12,
         {{9, "Use up/down arrow keys and enter to select."}, {13, "You may also use a mouse to select options."},
          {14, "Read Bulletin and press F3 to print a copy."}}},
        {"bulletin Help", &showBulletinHelp, 12, 7, 56, 12,
         {{9, "Use up/down arrow keys and PgUp/PgDn to scroll."}, {10, "To Quit to DOS Press ALT-X."},
          {14, "Press F3 to print a copy of this bulletin."}}},
    };
    for (const BoxCase& c : cases) {
        HeadlessApp h;
        h.driver().check([&c](const HeadlessDriver& d) {
            std::string top = utf8Text(d, c.left, c.top, c.width);
            EXPECT_EQ(top.substr(0, 3), "╔") << c.name << ": " << top;
            EXPECT_NE(top.find(" HELP "), std::string::npos) << c.name;
            EXPECT_EQ(utf8Text(d, c.left + c.width - 1, c.top + c.height - 1, 1), "╝") << c.name;
            for (const auto& [row, text] : c.rows)
                EXPECT_EQ(utf8Text(d, c.left + 2, row, static_cast<int>(text.size())), text) << c.name;
            // The button is centred: "OK" in the middle of its 10 columns.
            int buttonLeft = c.left + (c.width == 56 ? 23 : 21);
            EXPECT_EQ(utf8Text(d, buttonLeft, c.top + 9, 10), "    OK   ▄") << c.name;
        }).key(bk::charKey('o'));
        c.show();
        EXPECT_FALSE(h.driver().exhausted()) << c.name << ": O closes a Help box";
    }
}

TEST(Boxes, AboutIsCentredAndClosedByEnterEscOrSpaceButNotByO)
{
    for (std::uint16_t closer : {kbEnter, kbEsc, kbSpace}) {
        HeadlessApp h(100, 31);  // desktop 100 x 29: the box goes to (34,7), screen row 8
        h.driver().key(bk::charKey('o')).key(kbF1).key(kbAltX).check([](const HeadlessDriver& d) {
            EXPECT_NE(utf8Text(d, 34, 8, 31).find("About Quillory"), std::string::npos) << screenDump(d);
            EXPECT_EQ(utf8Text(d, 36 + 8, 10, 8), "Quillory");
            EXPECT_EQ(utf8Text(d, 36 + 6, 11, 11), "version 2.0");
            EXPECT_EQ(utf8Text(d, 34 + 8, 20, 12), "     OK    ▄");
        }).key(closer);
        showAbout();
        EXPECT_FALSE(h.driver().exhausted()) << "closer 0x" << std::hex << closer;
    }
}

TEST(AppLevel, KeysWithNoDialogOpen)
{
    ProgramRun p;
    p.dir.write("QXDATA.DAT", "");
    auto desktopIsEmpty = [](const HeadlessDriver& d) {
        for (int y = 3; y < 24; ++y)
            EXPECT_EQ(d.row(y), std::string(80, '\xB0')) << "row " << y << "\n" << screenDump(d);
    };
    p.driver()
        .key(kbEsc)  // closes the Select Bulletin dialog opened at start
        .check(desktopIsEmpty)
        .key(kbF3).key(kbEnter).key(kbSpace).key(kbEsc)
        .check(desktopIsEmpty)
        .key(kbF1)
        .check([](const HeadlessDriver& d) { EXPECT_TRUE(shows(d, 9, "To Display Bulletin List Press ALT-B.")); })
        .key(kbAltX).key(kbF10).key(kbAltB)  // nothing inside a box
        .check([](const HeadlessDriver& d) { EXPECT_TRUE(shows(d, 9, "To Display Bulletin List Press ALT-B.")); })
        .key(kbEsc)
        .key(kbF10)
        .check([](const HeadlessDriver& d) { EXPECT_TRUE(shows(d, 5, "About Quillory")); })
        .key(kbEnter)
        .check(desktopIsEmpty)
        .click(58, 24)  // "F10 About" on the status line
        .check([](const HeadlessDriver& d) { EXPECT_TRUE(shows(d, 5, "About Quillory")); })
        .key(kbEsc)
        .key(kbAltB)
        .check([](const HeadlessDriver& d) { EXPECT_TRUE(shows(d, 7, "Select Bulletin")); })
        .key(kbEsc)
        .key(kbAltX);
    p.run();
    EXPECT_FALSE(p.driver().exhausted());
    EXPECT_EQ(p.driver().stepsLeft(), 0u);
}

}  // namespace
