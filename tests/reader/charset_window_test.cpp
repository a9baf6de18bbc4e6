// Bulletins and titles in UTF-8 and Latin-1, and tab stops: screen pictures of the list and
// of the display window as the whole program shows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/keys.h"
#include "support/program_run.h"
#include "support/scoped_settings.h"
#include "support/screen_text.h"

namespace {

using platform::Charset;
using platform::HeadlessDriver;

// Here n counts screen cells, not bytes or characters. A wide character fills two cells but is
// written once, so a row holding some has fewer characters than n.
void expectPicture(const HeadlessDriver& d, int x, int top, int n,
                   const std::vector<std::string>& rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(glyphText(d, x, top + static_cast<int>(i), n), rows[i]) << "row " << top + i;
}

// The result has to be kept in a local for the whole test. The tests declare it ahead of the
// program, so it is destroyed after it.
ScopedSettings text(Charset charset, int tabs = 0)
{
    return ScopedSettings([=](platform::Settings& s) {
        s.charset = charset;
        s.tabs = tabs;
    });
}

struct Reader : ProgramRun {
    Reader(const std::string& title, const std::string& bulletin)
    {
        dir.write("QXDATA.DAT", currentRecord("B.TXT", title));
        dir.write("B.TXT", bulletin);
    }
};

// The pound sign's last escape is cut off from 1.80 so that the digit is not read as part of it.
// The 75 x's fill columns 0 to 74, which puts the wide character on columns 75 and 76.
const std::string utf8Bulletin =
    "Caf\xC3\xA9 \xE2\x80\x94 \xC2\xA3"
    "1.80 na\xC3\xAFve\n"
    "Wide: \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E and \xF0\x9F\x98\x80 emoji\n"
    "Marks: e\xCC\x81 n\xCC\x83, bad: \xFF\xE2\x82!\n" +
    std::string(75, 'x') +
    "\xE6\x97\xA5"
    "end\n";

TEST(CharsetWindow, Utf8BulletinAtBothEdgesOfTheWindow)
{
    ScopedSettings s = text(Charset::Utf8);
    Reader p("T", utf8Bulletin);
    // Keys and checks are just queued here; they are carried out in this order once run() is
    // called.
    p.driver().key(kbEnter).check([](const HeadlessDriver& d) {
        expectPicture(d, 0, 4, 40,
                      {
                          "║Café — £1.80 naïve                     ",
                          "║Wide: 日本語 and 😀 emoji              ",
                          "║Marks: é ñ, bad: ���!                  ",
                          "║xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
                      });
        // The wide character from column 75 would need the viewer's last column and one more.
        EXPECT_EQ(glyphText(d, 70, 7, 8), "xxxxxx ▒");
    });
    // Seven columns to the right: the first wide character is cut by the left edge.
    for (int i = 0; i < 7; ++i)
        p.driver().key(kbRight);
    // "Café — " is seven columns, so the first row now starts at the pound sign. In the second row
    // 日 covers columns 6 and 7; its right half alone cannot be shown and becomes a blank.
    p.driver().check([](const HeadlessDriver& d) {
        expectPicture(d, 0, 4, 30,
                      {
                          "║£1.80 naïve                  ",
                          "║ 本語 and 😀 emoji           ",
                          "║é ñ, bad: ���!               ",
                      });
        // Screen column 64 shows text column 70: five x's up to 74, the wide character on 75 and
        // 76, then "end". Scrolled this far, it fits whole.
        EXPECT_EQ(glyphText(d, 64, 7, 14), "xxxxx日end   ▒");
    });
    p.driver().key(kbEsc).key(kbAltX);
    p.run();
    // The script was not used up, which means the program ended on Alt-X.
    EXPECT_FALSE(p.driver().exhausted());
}

TEST(CharsetWindow, Latin1BulletinWithWindows1252Punctuation)
{
    // Byte 0x81 has no printable in Windows-1252, so it is expected as its CP437 glyph ü, and the
    // escape byte 0x1B as an arrow.
    ScopedSettings s = text(Charset::Latin1);
    Reader p("Caf\xE9", "Caf\xE9 \x96 \xA3"
                        "1.80 na\xEFve \x80 \x93quoted\x94 \x85\n\x81\x1b\n");
    p.driver().check([](const HeadlessDriver& d) { EXPECT_EQ(glyphText(d, 8, 8, 6), " Café "); });
    p.driver().key(kbEnter).check([](const HeadlessDriver& d) {
        expectPicture(d, 0, 4, 40,
                      {
                          "║Café – £1.80 naïve € “quoted” …        ",
                          "║ü←                                     ",
                      });
    });
    // No quit key is queued; the run ends when the script has nothing left.
    p.run();
}

TEST(CharsetWindow, Utf8TitleInTheList)
{
    ScopedSettings s = text(Charset::Auto);
    ProgramRun p;
    p.dir.write("QXDATA.DAT",
                currentRecord("A.TXT", "Caf\xC3\xA9 \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC news") +
                    currentRecord("B.TXT", "Plain"));
    // The banner line's view is as wide as the columns it shows and its line feed: ten.
    p.dir.write("QXMSG.DAT", "Caf\xC3\xA9 news\n\n");
    p.driver().check([](const HeadlessDriver& d) {
        // Nine columns of text and one for the line feed, between two cells of background.
        // Counting é as its two bytes would make the view eleven wide.
        EXPECT_EQ(glyphText(d, 34, 1, 12), "░Café news ░");
        expectPicture(d, 7, 7, 30,
                      {
                          "╔═[■]═══════════════════ Selec",
                          "║ Café — 日本 news            ",
                          "║ Plain                       ",
                      });
    });
    p.run();
}

// With stops every 8 columns, b lands in column 8 and c in 16. 日 takes two columns, so the tab
// after it fills six, where a count of its three bytes would give five.
TEST(CharsetWindow, TabStopsAndTheSearchCountColumnsShown)
{
    ScopedSettings s = text(Charset::Utf8, 8);
    Reader p("T", "a\tb\tc\n\xE6\x97\xA5\tend\nWide: \xE6\x97\xA5\xE6\x9C\xAC and emoji\n");
    p.driver().key(kbEnter).check([](const HeadlessDriver& d) {
        expectPicture(d, 0, 4, 30,
                      {
                          "║a       b       c            ",
                          "║日      end                  ",
                      });
    });
    // "emoji" starts in column 15 of the third line: 6, then two wide characters, then " and ".
    p.driver().text("/").text("emoji").key(kbEnter).check([](const HeadlessDriver& d) {
        EXPECT_EQ(glyphText(d, 1, 4, 24), "Wide: 日本 and emoji    ");
        // The first letter lies outside the match, so its attribute serves as the plain colour to
        // compare with.
        const std::uint8_t normal = d.attr(1, 4);
        // Text column 15 is screen column 16, as the frame takes column 0. The five letters end at
        // 20, and the cells on either side must stay plain.
        for (int x = 16; x < 21; ++x)
            EXPECT_NE(d.attr(x, 4), normal) << "column " << x;
        EXPECT_EQ(d.attr(15, 4), normal);
        EXPECT_EQ(d.attr(21, 4), normal);
    });
    p.run();
}

// No settings are changed here: the two bytes of é show as two glyphs, and the tab as a single one
// instead of a jump to a stop.
TEST(CharsetWindow, DefaultsStayCodePage437ByteForByte)
{
    Reader p("Caf\xC3\xA9", "Caf\xC3\xA9\ta\n");
    p.driver().check([](const HeadlessDriver& d) { EXPECT_EQ(glyphText(d, 8, 8, 7), " Caf├⌐ "); });
    p.driver().key(kbEnter).check(
        [](const HeadlessDriver& d) { EXPECT_EQ(glyphText(d, 1, 4, 8), "Caf├⌐○a "); });
    p.run();
}

}  // namespace
