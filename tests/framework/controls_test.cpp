// Buttons, the status line and the dialog's keys.
#include <gtest/gtest.h>

#include "framework/button.h"
#include "framework/commands.h"
#include "framework/desk_top.h"
#include "framework/dialog.h"
#include "framework/keys.h"
#include "framework/status_line.h"
#include "support/headless_app.h"
#include "support/screen_text.h"

namespace {

constexpr std::uint16_t cmTest = 200;

// A box with one OK button that records how its run ended.
std::uint16_t runBox(HeadlessApp& h, std::uint16_t buttonFlags = bfDefault)
{
    auto* d = new TDialog(TRect(10, 5, 40, 15), "Box");
    d->insert(new TButton(TRect(10, 6, 20, 8), "~O~K", cmOK, buttonFlags));
    std::uint16_t r = TProgram::deskTop->execView(d);
    destroy(d);
    (void)h;
    return r;
}

struct KeyCase {
    const char* name;
    std::uint16_t key;
    std::uint16_t ends;
};

TEST(Button, KeysThatCloseABox)
{
    const KeyCase cases[] = {
        {"Enter (cmDefault broadcast to the default button)", kbEnter, cmOK},
        {"Space on the focused button", kbSpace, cmOK},
        {"hot key letter", static_cast<std::uint16_t>(bk::charKey('o')), cmOK},
        {"hot key upper case", static_cast<std::uint16_t>(bk::charKey('O')), cmOK},
        {"Alt with the hot key", kbAltO, cmOK},
        {"Esc", kbEsc, cmCancel},
    };
    for (const KeyCase& c : cases) {
        HeadlessApp h;
        h.driver().key(c.key);
        EXPECT_EQ(runBox(h), c.ends) << c.name;
        EXPECT_FALSE(h.driver().exhausted()) << c.name;
    }
}

TEST(Button, AClickPressesItAndAReleaseOutsideDoesNot)
{
    HeadlessApp h;
    // The box is at desktop (10,5), so screen (10,6); the button at (20,12)-(30,14).
    // Held down, it looks as it did.
    h.driver().press(25, 12).check([](const platform::HeadlessDriver& d) {
        EXPECT_EQ(picture(d, TRect(20, 12, 30, 14)), "\n    OK   ▄\n  ▀▀▀▀▀▀▀▀\n");
    });
    h.driver().move(5, 3).release(5, 3).check([](const platform::HeadlessDriver& d) {
        EXPECT_NE(d.row(6).find("Box"), std::string::npos) << "the box is still open";
    });
    h.driver().click(25, 12);
    EXPECT_EQ(runBox(h), cmOK);
    EXPECT_FALSE(h.driver().exhausted());
}

TEST(Button, DrawsTitleCentredWithShadow)
{
    HeadlessApp h;
    h.driver()
        .check([](const platform::HeadlessDriver& d) {
            // Button (20,12)-(30,14): title in the middle of the first row, shadow to the right
            // and below.
            EXPECT_EQ(picture(d, TRect(20, 12, 30, 14)), R"(
    OK   ▄
  ▀▀▀▀▀▀▀▀
)");
            // Green with its hot key in yellow; the shadow is black on the dialog's gray.
            EXPECT_EQ(looks(d, TRect(20, 12, 30, 14), {{'b', 0x2F}, {'h', 0x2E}, {'s', 0x70}}), R"(
sbbbhbbbbs
ssssssssss
)");
        })
        .key(kbEsc);
    runBox(h);
}

TEST(StatusLine, KeysAndClicksBecomeCommandsAndHotPartsAreHighlighted)
{
    HeadlessTerminal t;
    struct App : TApplication {
        App() : TProgInit(&App::statusLineHook, &TProgram::initMenuBar, &TProgram::initDeskTop) {}
        static TStatusLine* statusLineHook(TRect r)
        {
            r.a.y = r.b.y - 1;
            return new TStatusLine(r, *new TStatusDef(0, 0xFFFF) +
                                          *new TStatusItem("~Alt-X~ Quit", kbAltX, cmQuit) +
                                          *new TStatusItem("~F5~ Test", kbF5, cmTest));
        }
    } app;
    TEvent e;
    t.driver.key(kbF5).click(15, 24).click(70, 24).key(kbF6);
    app.getEvent(e);
    EXPECT_EQ(e.what, evCommand);
    EXPECT_EQ(e.message.command, cmTest);
    app.getEvent(e);  // the click is tracked to its release and posted as the command
    EXPECT_EQ(e.what, evNothing);
    app.getEvent(e);
    EXPECT_EQ(e.what, evCommand);
    EXPECT_EQ(e.message.command, cmTest);
    app.getEvent(e);  // a click beside the items does nothing
    EXPECT_EQ(e.what, evNothing);
    app.getEvent(e);
    EXPECT_EQ(e.what, evKeyDown) << "a key that is no item stays a key";
    EXPECT_EQ(utf8Text(t.driver, 0, 24, 22), " Alt-X Quit  F5 Test  ");
    EXPECT_EQ(t.driver.attr(2, 24), 0x74) << "highlighted part";
    EXPECT_EQ(t.driver.attr(8, 24), 0x70) << "plain part";
}

}  // namespace
