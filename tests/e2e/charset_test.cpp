// Bulletins in UTF-8 and Latin-1, and tab stops, in a real terminal emulator: wide
// characters take their two cells, and printing sends the file's bytes as they are.
#include "program_fixture.h"

namespace e2e {
namespace {

const std::string utf8Text = "Caf\xC3\xA9 \xE2\x80\x94 \xC2\xA3"
                             "1.80 na\xC3\xAFve\n"
                             "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E|\tx\n";

class CharsetTest : public ProgramTest {
protected:
    PtyTerminal startIn(const std::string& charset, const std::string& tabs = "0") const
    {
        PtyOptions options;
        options.env = {"QUILLORY_CHARSET=" + charset, "QUILLORY_TABS=" + tabs};
        return start({}, options);
    }
};

TEST_F(CharsetTest, Utf8BulletinWithWideCharactersAndTabStops)
{
    writeFile("QXDATA.DAT", configRecord("U.TXT", "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"));
    writeFile("U.TXT", utf8Text);
    PtyTerminal t = startIn("utf-8", "8");
    ASSERT_TRUE(shows(t, "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"));
    // The wide title takes its cells: the list's right border stays in its column.
    EXPECT_TRUE(t.waitFor([&] { return t.text(71, 8, 2) == "\xE2\x96\xB2\xE2\x95\x91"; }))
        << t.screen();
    t.send(key::Enter);
    ASSERT_TRUE(shows(t, "Caf\xC3\xA9 \xE2\x80\x94 \xC2\xA3"
                         "1.80 na\xC3\xAFve"));
    // Three wide characters take six cells; the tab runs to column 8.
    EXPECT_TRUE(t.waitFor([&] {
        return t.text(1, 5, 10) == "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E| x ";
    })) << t.screen();
    EXPECT_EQ(t.text(7, 5, 1), "|");
    EXPECT_EQ(t.text(9, 5, 1), "x");
    // No byte of the file reaches the terminal as a control: what was sent is only the
    // writer's own sequences and the characters.
    EXPECT_EQ(t.output().find('\t'), std::string::npos);
    // Characters that CP437 lacks go into the Find box and are found as the window shows
    // them: a wide one brings its line to the top, a dash wraps back to the first line.
    t.send("/");
    ASSERT_TRUE(shows(t, " Find "));
    t.send("\xE8\xAA\x9E");
    EXPECT_TRUE(t.waitFor([&] {
        return t.text(22, 10, 2) == "\xE8\xAA\x9E" && t.cursor() == Pos{24, 10};
    })) << t.screen();
    t.send(key::Enter);
    EXPECT_TRUE(t.waitFor([&] {
        return t.text(1, 4, 10) == "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E| x ";
    })) << t.screen();
    t.send("/");
    ASSERT_TRUE(shows(t, " Find "));
    t.send("\xE2\x80\x94 \xC2\xA3");
    t.send(key::Enter);
    EXPECT_TRUE(t.waitFor([&] {
        return t.text(1, 4, 12) == "Caf\xC3\xA9 \xE2\x80\x94 \xC2\xA3"
                                   "1.80";
    })) << t.screen();
    t.send(key::alt('x'));
    EXPECT_TRUE(t.waitExit().exitedWith(0));
}

TEST_F(CharsetTest, WithoutAUnicodeLocaleEachCellStillShowsOneCharacter)
{
    writeFile("QXDATA.DAT", configRecord("U.TXT", "Title"));
    writeFile("U.TXT", utf8Text);
    PtyOptions options;
    options.env = {"QUILLORY_CHARSET=utf-8", "LANG=C"};
    PtyTerminal t = start({}, options);
    ASSERT_TRUE(shows(t, "Title"));
    t.send(key::Enter);
    // Letters with a CP437 stand-in lose their accents, others are a '?' a cell (a wide one
    // two), the tab its ASCII stand-in; the scroll bar stays in its column.
    ASSERT_TRUE(shows(t, "Cafe ? ")) << t.screen();
    EXPECT_TRUE(t.waitFor([&] {
        return t.text(1, 5, 10) == "??????|ox " && t.text(76, 5, 2) == " #";
    })) << t.screen();
    t.send(key::alt('x'));
    EXPECT_TRUE(t.waitExit().exitedWith(0));
}

TEST_F(CharsetTest, Latin1BulletinAndPrintingSendsTheBytesUnchanged)
{
    const std::string latin1 = "Caf\xE9 \x96 \xA3"
                               "1.80 \x93quoted\x94\n";
    writeFile("QXDATA.DAT", configRecord("L.TXT", "Latin"));
    writeFile("L.TXT", latin1);
    PtyTerminal t = startIn("latin1");
    ASSERT_TRUE(shows(t, "Latin"));
    t.send(key::Enter);
    ASSERT_TRUE(shows(t, "Caf\xC3\xA9 \xE2\x80\x93 \xC2\xA3"
                         "1.80 \xE2\x80\x9Cquoted\xE2\x80\x9D"));
    // Printing ends before the next key is read: the line scrolled away shows it is done.
    t.send(key::F3);
    t.send(key::Down);
    ASSERT_TRUE(t.waitFor([&] { return t.row(4).find("Caf") == std::string::npos; })) << t.screen();
    EXPECT_EQ(readFile("printer.out"), "Caf\xE9 \x96 \xA3"
                                       "1.80 \x93quoted\x94\r\n");
    t.send(key::alt('x'));
    EXPECT_TRUE(t.waitExit().exitedWith(0));
}

}  // namespace
}  // namespace e2e
