// The application shell in a real terminal: the start-up screen, the boxes, the ways out, and
// what odd arguments, terminals and sizes get.

#include <signal.h>

#include <algorithm>
#include <string>

#include "program_fixture.h"

namespace e2e {
namespace {

const std::string kStatusText = " Alt-X Quit  Alt-B Bulletin Menu  F1 Help  F3 Print  F10 About";

std::string repeat(std::string_view s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

std::string padded(std::string s, int width)
{
    s.resize(static_cast<std::size_t>(width), ' ');
    return s;
}

class ShellTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // No QXMSG.DAT: the built-in banner. The middle record ended yesterday and the last
        // one starts today, so the list also shows that the fixed date is the one used.
        writeFile("QXDATA.DAT", configRecord("A.TXT", "Safety notice") +
                                    configRecord("B.TXT", "Expired", "261101", "261221") +
                                    configRecord("C.TXT", "Starts today", "261222", "261222"));
        writeFile("A.TXT", "Safety first.\n");
        writeFile("C.TXT", "Today only.\n");
    }
};

TEST_F(ShellTest, StartUpShowsBannerMenuRowStatusLineAndTheListDialog)
{
    PtyTerminal t = start();
    ASSERT_TRUE(showsAll(
        t, {
               {0, 0, padded("", 80)},
               {0, 1, repeat("░", 34) + " Ferrandane " + repeat("░", 34)},
               {34, 2, "░ QUILLORY ░"},
               {0, 23, repeat("░", 80)},
               {0, 24, padded(kStatusText, 80)},
               // The dialog, 66 x 11, centred on the 80 x 23 desktop, its titles from column 9.
               {6, 7, "░╔═[■]"},
               {31, 7, " Select Bulletin "},
               {72, 7, "╗░"},
               {7, 17, "╚"},
               {72, 17, "╝"},
               {8, 8, " Safety notice "},
               // The record that ended yesterday is not listed; the one that starts today is.
               {8, 9, " Starts today "},
               {8, 10, padded("", 20)},
           }));
    EXPECT_FALSE(t.find("Expired")) << t.screen();
    // The top row is the menu bar, painted like the status line, not a row left unpainted.
    for (int x : {0, 79}) {
        EXPECT_NE(t.cell(x, 0).bg, Colour::defaultColour()) << t.cell(x, 0);
        EXPECT_EQ(t.cell(x, 0).bg, t.cell(79, 24).bg) << t.cell(x, 0) << " / " << t.cell(79, 24);
    }
}

TEST_F(ShellTest, HelpAndAboutBoxesOpenFromFunctionKeysAndClose)
{
    PtyTerminal t = start();
    ASSERT_TRUE(shows(t, "Select Bulletin"));
    // F1 as xterm sends it, over the dialog: the list Help box at (14,7).
    t.send(key::F1);
    ASSERT_TRUE(showsAll(t, {
                                {14, 7, "╔"},
                                {16, 9, "Use up/down arrow keys and enter to select."},
                                {16, 14, "Read Bulletin and press F3 to print a copy."},
                                {65, 18, "╝"},
                            }));
    // Inside a box the status keys do nothing: F10 opens no About box over it.
    t.send(key::F10);
    t.send(key::Esc);
    ASSERT_TRUE(gone(t, "Use up/down arrow keys"));
    ASSERT_TRUE(showsAt(t, 8, 8, " Safety notice "));
    EXPECT_FALSE(t.find("About Quillory")) << t.screen();

    // F10: the About box, 31 x 15, centred on the desktop.
    t.send(key::F10);
    ASSERT_TRUE(showsAll(t, {
                                {24, 5, "╔"},
                                {31, 5, " About Quillory "},
                                {34, 7, "Quillory"},  // centred in the text's 24 columns from 26
                                {32, 8, "version 2.0"},
                                {54, 19, "╝"},
                            }));
    t.send(key::Esc);
    ASSERT_TRUE(gone(t, "About Quillory"));
    // The next Esc must come after this one has been read, or the two would make one key.
    ASSERT_TRUE(showsAt(t, 31, 7, " Select Bulletin "));

    // Esc closes the dialog; F1 then gives the application Help box, which Enter closes.
    t.send(key::Esc);
    ASSERT_TRUE(gone(t, "Select Bulletin"));
    t.send(key::F1);
    ASSERT_TRUE(showsAll(t, {{14, 7, "╔"}, {16, 9, "To Display Bulletin List Press ALT-B."}}));
    t.send(key::Enter);
    ASSERT_TRUE(gone(t, "To Display Bulletin List"));
    std::vector<Expect> emptyDesktop;
    for (int y = 3; y <= 23; ++y)
        emptyDesktop.push_back({0, y, repeat("░", 80)});
    EXPECT_TRUE(showsAll(t, emptyDesktop));

    t.send(key::alt('x'));
    EXPECT_TRUE(endsRestored(t, 0));
}

TEST_F(ShellTest, AltXEndsWithStatusZeroAndTheTerminalRestored)
{
    PtyTerminal t = start();
    ASSERT_TRUE(shows(t, "Select Bulletin"));
    // Otherwise a restored terminal would prove nothing.
    ASSERT_TRUE(t.alternateScreen()) << t.terminalState();
    ASSERT_NE(t.mouseMode(), MouseMode::None) << t.terminalState();

    t.send(key::alt('x'));
    EXPECT_TRUE(endsRestored(t, 0));
}

TEST_F(ShellTest, StatusLineItemsWorkWhenClicked)
{
    PtyTerminal t = start();
    ASSERT_TRUE(showsAll(t, {{0, 24, kStatusText}, {8, 8, " Safety notice "}}));
    auto about = t.find("F10 About");
    ASSERT_TRUE(about && about->y == 24) << t.screen();
    t.send(mouse::click(about->x + 1, 24));
    ASSERT_TRUE(shows(t, "About Quillory"));
    t.send(key::Esc);
    ASSERT_TRUE(gone(t, "About Quillory"));

    t.send(mouse::click(3, 24));  // "Alt-X Quit"
    EXPECT_TRUE(endsRestored(t, 0));
}

TEST_F(ShellTest, TerminatingSignalsRestoreTheTerminal)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(std::string("signal ") + strsignal(sig));
        PtyTerminal t = start();
        ASSERT_TRUE(shows(t, "Select Bulletin"));
        ASSERT_TRUE(t.alternateScreen()) << t.terminalState();
        t.sendSignal(sig);
        ProcessEnd end = t.waitExit();
        // The handler restores the terminal, then lets the signal end the process as usual.
        EXPECT_TRUE(end.killedBy(sig)) << end << "\n" << t.screen();
        EXPECT_TRUE(t.restored()) << t.terminalState();
    }
}

TEST_F(ShellTest, ClosedTerminalEndsTheProgram)
{
    PtyTerminal t = start();
    ASSERT_TRUE(shows(t, "Select Bulletin"));
    t.hangUp();
    ProcessEnd end = t.waitExit();
    EXPECT_TRUE(end.ended) << end;
}

// The program refused to start: one line on standard error and no terminal set-up at all.
void expectOneLineAndNoScreen(const PtyTerminal& t)
{
    const std::string& out = t.output();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << visible(out);
    EXPECT_TRUE(out.size() > 2 && out.ends_with("\r\n")) << visible(out);
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << "escape sequences sent: " << visible(out);
    EXPECT_FALSE(t.alternateScreen());
}

TEST_F(ShellTest, OverLongConfigurationPathIsRefusedBeforeTheScreenStarts)
{
    std::string path(41, 'c');
    PtyTerminal t = start({path});
    ProcessEnd end = t.waitExit();
    EXPECT_TRUE(end.exitedWith(1)) << end;
    expectOneLineAndNoScreen(t);
    EXPECT_NE(t.output().find(path), std::string::npos) << visible(t.output());
}

TEST_F(ShellTest, TerminalThatCannotPlaceTheCursorGivesOneLineAndFailure)
{
    PtyOptions options;
    options.env = {"TERM=dumb"};
    PtyTerminal t = start({}, options);
    ProcessEnd end = t.waitExit();
    EXPECT_TRUE(end.ended && !end.exitedWith(0)) << end;
    expectOneLineAndNoScreen(t);
    EXPECT_NE(t.output().find("\"dumb\" cannot position the cursor"), std::string::npos)
        << visible(t.output());
}

TEST_F(ShellTest, MissingConfigurationShowsTheErrorBoxAndExitsOne)
{
    // A 40-character path is the longest accepted; it gets as far as the open.
    for (std::string name : {std::string("missing.dat"), "no/such/dir/" + std::string(28, 'x')}) {
        SCOPED_TRACE("configuration path " + name);
        PtyTerminal t = start({name});
        ASSERT_TRUE(showsAll(t, {
                                    {19, 7, "░╔"},
                                    {32, 7, " -- ERROR!! -- "},
                                    {59, 19, "╝░"},
                                    {22, 9, "Error reading config."},
                                    {22, 10, "Please note the following:"},
                                    {22, 12, "Line No: 2 "},
                                    {22, 13, "Module:BuildArray "},
                                    {22, 15, "Error on Open "},
                                }));
        EXPECT_FALSE(t.find("Select Bulletin")) << t.screen();

        t.send(key::Enter);
        EXPECT_TRUE(endsRestored(t, 1));
    }
}

TEST_F(ShellTest, SmallTerminalClipsAndAResizeRepaintsEverything)
{
    PtyOptions options;
    options.cols = 40;
    options.rows = 12;
    PtyTerminal t = start({}, options);
    // The status line leaves out the items that do not fit whole.
    ASSERT_TRUE(showsAll(t, {
                                {0, 0, padded("", 40)},
                                {34, 1, " Ferra"},
                                {0, 11, padded(" Alt-X Quit  Alt-B Bulletin Menu", 40)},
                            }));

    t.resize(100, 30);
    std::vector<Expect> whole = {
        {0, 0, padded("", 100)},
        {34, 1, " Ferrandane "},
        {0, 29, padded(kStatusText, 100)},
        // The dialog centred anew: (100 - 66) / 2 = 17, 1 + (28 - 11) / 2 = 9.
        {16, 9, "░╔═["},
        {18, 10, " Safety notice "},
        {82, 19, "╝"},
    };
    for (int y = 1; y <= 28; ++y) {
        whole.push_back({0, y, "░"});
        whole.push_back({99, y, "░"});
    }
    ASSERT_TRUE(showsAll(t, whole));

    t.send(key::alt('x'));
    EXPECT_TRUE(endsRestored(t, 0));
}

}  // namespace
}  // namespace e2e
