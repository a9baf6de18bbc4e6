// Hostile files handed to the built program: bulletins, configurations and header lines that
// hold binary bytes and terminal control sequences, huge files, directories, FIFOs, symlink
// loops and files that change while they are shown. Every run must end as the rules for the
// files say, without a crash or a hang, with every data byte shown as a glyph and the
// terminal's title and modes left alone.

#include "hostile_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

namespace e2e::hostile {
namespace {

// Screen places on an 80 x 25 terminal.
constexpr int listX = 9, listY = 8, titleCells = 54;  // Select Bulletin list
constexpr int fileBoxX = 7, configBoxX = 22, boxNumberY = 12, boxModuleY = 13, boxLastY = 15;
constexpr int windowRows = 18;

enum class Outcome {
    Text,         // the bulletin opens: `shown` holds the window's first rows
    List,         // the Select Bulletin list: `shown` holds its rows
    Header,       // the list opens below the header: `shown` holds screen rows 1 and 2
    FileError,    // the bulletin's open fails: `number` is errno, `shown[0]` the name as shown
    ConfigError,  // the configuration's open or a field fails: `number`, `field` ("" for the open)
};

const char* outcomeName(Outcome o)
{
    switch (o) {
    case Outcome::Text: return "text shown";
    case Outcome::List: return "list shown";
    case Outcome::Header: return "header shown";
    case Outcome::FileError: return "file error box";
    case Outcome::ConfigError: return "configuration error box";
    }
    return "?";
}

struct HostileCase {
    const char* name;
    const char* hostileFile;  // which of the program's inputs is hostile, for the failure message
    std::function<void(const Scratch&)> make;  // writes QXDATA.DAT and whatever it names
    Outcome outcome;
    std::vector<std::string> shown;
    int number = 0;
    std::string field{};
    std::vector<std::string> never{};  // raw bytes that must not reach the terminal
    std::string listed{};              // for Text and FileError: the list's first row
};

std::ostream& operator<<(std::ostream& os, const HostileCase& c)
{
    return os << c.name << " (" << c.hostileFile << ", " << outcomeName(c.outcome) << ")";
}

// A configuration naming one bulletin, and that bulletin's bytes.
std::function<void(const Scratch&)> bulletin(std::string bytes, std::string name = "B.TXT")
{
    return [bytes, name](const Scratch& s) {
        s.write("QXDATA.DAT", entry(name, "Hostile"));
        s.write(name, bytes);
    };
}

std::function<void(const Scratch&)> config(std::string bytes)
{
    return [bytes](const Scratch& s) {
        s.write("QXDATA.DAT", bytes);
        s.write("B.TXT", "plain\n");
    };
}

// Control sequences as a file might hold them, each followed by text of its own, so that a
// sequence that reached the terminal could be told from the program's own output.
// clang-format off
const std::string sequences = std::string()
    + "\x1b]0;pwned\x07\n"                  // OSC 0: set the title, BEL-terminated
    + "\x1b]2;x\x1b\\\n"                    // OSC 2, ST-terminated
    + "\x1b[2J#2J\n"                        // erase the screen
    + "\x1b[?1049l#alt\n"                   // leave the alternate screen
    + "\x1b[?1000l#mouse\n"                 // mouse reports off
    + "\x1b[200~#paste\x1b[201~\n"          // bracketed paste markers
    + "\x1b" "c#reset\n"                    // full reset
    + "\x9b?1049l#c1\n"                     // 8-bit CSI
    + "\xc2\x9d" "0;c1\x07\n";              // OSC as UTF-8's C1 control U+009D

// What those lines look like: ESC is the PC's left arrow, BEL its bullet, and the high bytes
// the PC's characters.
const std::vector<std::string> sequencesShown = {
    "\u2190]0;pwned\u2022",
    "\u2190]2;x\u2190\\",
    "\u2190[2J#2J",
    "\u2190[?1049l#alt",
    "\u2190[?1000l#mouse",
    "\u2190[200~#paste\u2190[201~",
    "\u2190c#reset",
    "\u00A2?1049l#c1",
    "\u252C\u00A50;c1\u2022",
};

const std::vector<std::string> sequencesRaw = {"\x1b]0;pwned", "pwned\x07", "\x1b]2;x", "\x1b[2J#",
    "\x1b[?1049l#", "\x1b[?1000l", "\x1b[200~", "\x1b[201~", "\033c", "\x9b?", "\xc2\x9d",
    "c1\x07"};
// clang-format on

// The same sequences as titles: no comma, no line feed, at most 54 characters each.
std::string sequenceTitles()
{
    std::string out;
    std::size_t start = 0;
    while (start < sequences.size()) {
        std::size_t end = sequences.find('\n', start);
        out += entry("B.TXT", sequences.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

constexpr const char fortyName[] = "A_BULLETIN_WHOSE_NAME_IS_FORTY_CHARS.TXT";
static_assert(sizeof fortyName - 1 == 40);

void symlinkLoop(const Scratch& s, const std::string& name)
{
    fs::create_symlink(name + ".2", s / name);
    fs::create_symlink(name, s / (name + ".2"));
}

void fifo(const Scratch& s, const std::string& name)
{
    if (mkfifo((s / name).c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo failed");
}

// A file of `size` bytes that begins with `head`; the rest is a hole, read back as NUL bytes,
// so that a 100 MB file costs neither time nor disk.
void sparseFile(const Scratch& s, const std::string& name, const std::string& head, off_t size)
{
    s.write(name, head);
    if (truncate((s / name).c_str(), size) != 0)
        throw std::runtime_error("truncate failed");
}

constexpr off_t hundredMegabytes = off_t{100} * 1000 * 1000;

// clang-format off
const HostileCase cases[] = {
    {"NUL ends the text of its line", "bulletin", bulletin(std::string("before\0after\nsecond\n", 20)),
        Outcome::Text, {"before", "second", ""}},
    {"0xFF is data, shown blank, and does not end the file", "bulletin",
        bulletin("\xFF\xFF" "FF\xFF|\n\xFFnext\n"), Outcome::Text, {"  FF |", " next", ""}},
    {"ESC, OSC, CSI and C1 sequences", "bulletin", bulletin(sequences), Outcome::Text,
        sequencesShown, 0, "", sequencesRaw},
    {"a directory", "bulletin",
        [](const Scratch& s) {
            s.write("QXDATA.DAT", entry("ADIR", "Hostile"));
            fs::create_directory(s / "ADIR");
        },
        Outcome::FileError, {"ADIR"}, EISDIR},
    {"a FIFO with no writer reads as empty", "bulletin",
        [](const Scratch& s) {
            s.write("QXDATA.DAT", entry("PIPE", "Hostile"));
            fifo(s, "PIPE");
        },
        Outcome::Text, std::vector<std::string>(windowRows, "")},
    {"a symlink loop", "bulletin",
        [](const Scratch& s) {
            s.write("QXDATA.DAT", entry("LOOP", "Hostile"));
            symlinkLoop(s, "LOOP");
        },
        Outcome::FileError, {"LOOP"}, ELOOP},
    {"a name of 40 characters is listed and opened whole", "configuration",
        [](const Scratch& s) {
            s.write("QXDATA.DAT", entry(fortyName, fortyName));
            s.write(fortyName, "opened\n");
        },
        Outcome::Text, {"opened", ""}, 0, "", {}, fortyName},
    {"a missing file of 40 characters is named whole", "configuration",
        [](const Scratch& s) { s.write("QXDATA.DAT", entry(fortyName, "Missing")); },
        Outcome::FileError, {fortyName}, ENOENT, "", {}, "Missing"},
    {"a file name holding control sequences is shown as glyphs", "configuration",
        [](const Scratch& s) { s.write("QXDATA.DAT", entry("\x1b]0;pwned\x07\x1b[2J#", "Evil name")); },
        Outcome::FileError, {"\u2190]0;pwned\u2022\u2190[2J#"}, ENOENT, "",
        {"\x1b]0;pwned", "pwned\x07", "\x1b[2J#"}},
    {"a blank line puts a line feed before the next name, which the error box names", "configuration",
        config("\n" + entry("GONE.TXT", "After a blank line")),
        Outcome::FileError, {"\u25D9GONE.TXT"}, ENOENT, "", {}, "After a blank line"},
    {"titles holding NUL end there", "configuration",
        config(entry("B.TXT", std::string("Before\0After", 12)) + entry("B.TXT", std::string("\0", 1))
            + entry("B.TXT", "Third")),
        Outcome::List, {"Before", "", "Third"}},
    {"titles holding control sequences", "configuration", config(sequenceTitles()), Outcome::List,
        sequencesShown, 0, "", sequencesRaw},
    {"every byte value: the Ctrl-Z at byte 26 ends it inside the first file name",
        "configuration",
        [](const Scratch& s) {
            std::string all;
            for (int b = 0; b < 256; ++b)
                all += static_cast<char>(b);
            s.write("QXDATA.DAT", all);
        },
        Outcome::List, {"<empty>"}},
    {"0xFF as the code", "configuration", config("B.TXT,Title,\xFF,000101,921231\n"),
        Outcome::ConfigError, {}, 1, "code"},
    {"control sequences as dates count as 0, day 20000101", "configuration",
        config("B.TXT,Listed,R,\x1b[2J,921231\nB.TXT,Gone,R,000101,\x1b[2J\n"), Outcome::List,
        {"Listed", ""}, 0, "", {"\x1b[2J,"}},
    {"a directory", "configuration",
        [](const Scratch& s) { fs::create_directory(s / "QXDATA.DAT"); }, Outcome::ConfigError, {},
        EISDIR},
    {"a FIFO with no writer reads as empty", "configuration",
        [](const Scratch& s) { fifo(s, "QXDATA.DAT"); }, Outcome::List, {"<empty>", ""}},
    {"a symlink loop", "configuration", [](const Scratch& s) { symlinkLoop(s, "QXDATA.DAT"); },
        Outcome::ConfigError, {}, ELOOP},
    // The file name takes 41 bytes, the title 55, then the code "xx" is not R.
    {"a 100 MB single line", "configuration",
        [](const Scratch& s) { sparseFile(s, "QXDATA.DAT", std::string(200, 'x'), hundredMegabytes); },
        Outcome::ConfigError, {}, 1, "code"},
    {"control sequences in the header lines", "QXMSG.DAT",
        [](const Scratch& s) {
            s.write("QXDATA.DAT", entry("B.TXT", "Plain"));
            s.write("QXMSG.DAT", "\x1b]0;pwned\x07\n\x1b[?1049l#alt\n");
        },
        Outcome::Header, {"\u2190]0;pwned\u2022 ", "\u2190[?1049l#alt "}, 0, "",
        {"\x1b]0;pwned", "pwned\x07", "\x1b[?1049l#"}},
};
// clang-format on

// The bodies of the OSC sequences (ESC ] ... BEL or ESC \) in the output, which are skipped.
std::set<std::string> oscBodies(const std::string& out, std::string* rest)
{
    std::set<std::string> bodies;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out.compare(i, 2, "\x1b]") != 0) {
            *rest += out[i];
            continue;
        }
        std::size_t end = out.find_first_of("\x07\x1b", i + 2);
        if (end == std::string::npos)
            end = out.size();
        bodies.insert(out.substr(i + 2, end - (i + 2)));
        i = end < out.size() && out[end] == 0x1b ? end + 1 : end;
    }
    return bodies;
}

// The OSC sequences that the screen library sends of its own (xterm's colour reset, say), seen
// in a run on plain files.
const std::set<std::string>& ownOscBodies()
{
    static const std::set<std::string> bodies = [] {
        Scratch s;
        s.write("QXDATA.DAT", entry("B.TXT", "Plain"));
        s.write("B.TXT", "plain\n");
        auto t = startQuillory(s);
        t->waitFor("Select Bulletin");
        t->send(key::Enter);
        t->waitFor("plain");
        t->send(key::alt('x'));
        t->waitExit();
        std::string rest;
        return oscBodies(t->output(), &rest);
    }();
    return bodies;
}

// Control bytes that the screen library writes for its own cursor work; any other one came
// from data. So did an OSC sequence that a run on plain files does not send. U+0080 to U+009F
// (C1 controls in UTF-8) never come from the program itself.
void expectNoRawControls(const PtyTerminal& t)
{
    std::string out;
    for (const std::string& body : oscBodies(t.output(), &out))
        EXPECT_TRUE(ownOscBodies().count(body))
            << "OSC \"" << visible(body) << "\" reached the terminal";
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto c = static_cast<unsigned char>(out[i]);
        bool own = c == '\b' || c == '\t' || c == '\n' || c == '\r' || c == 0x1b;
        if ((c < 0x20 && !own) || c == 0x7F) {
            ADD_FAILURE() << "control byte " << int(c) << " reached the terminal at offset " << i;
            return;
        }
        if (c == 0xC2 && i + 1 < out.size() && static_cast<unsigned char>(out[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(out[i + 1]) <= 0x9F) {
            ADD_FAILURE() << "a C1 control reached the terminal at offset " << i;
            return;
        }
    }
}

// Waits until the cells from (x, y) read the text; the expectation then shows any difference.
void expectShownAt(PtyTerminal& t, int x, int y, int cells, const std::string& text)
{
    std::string want = padCells(text, cells);
    t.waitFor([&] { return t.text(x, y, cells) == want; }, 3000);
    EXPECT_EQ(t.text(x, y, cells), want) << "at (" << x << "," << y << ")\n" << t.screen();
}

class HostileInput : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileInput, EndsAsTheFileSaysWithTheTerminalUntouched)
{
    const HostileCase& c = GetParam();
    Scratch s;
    c.make(s);
    auto t = startQuillory(s);

    switch (c.outcome) {
    case Outcome::Text:
    case Outcome::FileError:
        ASSERT_TRUE(t->waitFor("Select Bulletin")) << t->screen();
        if (!c.listed.empty())
            expectShownAt(*t, listX, listY, titleCells, c.listed);
        t->send(key::Enter);
        break;
    default: break;
    }

    switch (c.outcome) {
    case Outcome::Text:
        ASSERT_TRUE(t->waitFor("Bulletin Display")) << t->screen();
        for (std::size_t i = 0; i < c.shown.size(); ++i)
            expectShownAt(*t, 1, 4 + static_cast<int>(i), 76, c.shown[i]);
        break;
    case Outcome::List:
        ASSERT_TRUE(t->waitFor("Select Bulletin")) << t->screen();
        for (std::size_t i = 0; i < c.shown.size(); ++i)
            expectShownAt(*t, listX, listY + static_cast<int>(i), titleCells, c.shown[i]);
        break;
    case Outcome::Header:
        ASSERT_TRUE(t->waitFor("Select Bulletin")) << t->screen();
        for (std::size_t i = 0; i < c.shown.size(); ++i) {
            const int y = 1 + static_cast<int>(i);
            EXPECT_TRUE(t->waitFor([&] { return t->row(y).find(c.shown[i]) != std::string::npos; }))
                << "row " << y << " lacks \"" << c.shown[i] << "\"\n"
                << t->screen();
        }
        break;
    case Outcome::FileError:
        ASSERT_TRUE(t->waitFor("Module:readFile")) << t->screen();
        expectShownAt(*t, fileBoxX, boxNumberY, 28, "Error No: " + std::to_string(c.number));
        expectShownAt(*t, fileBoxX, boxModuleY, 28, "Module:readFile");
        expectShownAt(*t, fileBoxX, boxLastY, 65, "Cannot open file: " + c.shown.at(0));
        break;
    case Outcome::ConfigError:
        ASSERT_TRUE(t->waitFor("Module:BuildArray")) << t->screen();
        expectShownAt(*t, configBoxX, boxNumberY, 28, "Line No: " + std::to_string(c.number));
        expectShownAt(*t, configBoxX, boxModuleY, 28, "Module:BuildArray");
        expectShownAt(*t, configBoxX, boxLastY, 28,
                      c.field.empty() ? "Error on Open" : "Error on field: " + c.field);
        break;
    }
    expectModesHeld(*t);

    if (c.outcome == Outcome::FileError || c.outcome == Outcome::ConfigError) {
        closeFatalBox(*t);
    } else {
        expectAnswersKeys(*t);
        quitNormally(*t);
    }
    expectNoRawControls(*t);
    expectNeverWritten(*t, c.never);
}

INSTANTIATE_TEST_SUITE_P(Matrix, HostileInput, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<HostileCase>& p) {
                             std::string name = std::to_string(p.index) + "_" + p.param.hostileFile;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// The glyphs of cells (x .. x+n-1, y), for every byte: one cell each, none a control
// character, the printable ASCII bytes as themselves, and no two bytes alike (but 32 and 255,
// which the PC shows as blanks).
void expectOneGlyphPerByte(const PtyTerminal& t, int x, int y, const std::string& bytes,
                           std::map<char32_t, int>& seen)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const char32_t ch = t.cell(x + static_cast<int>(i), y).ch;
        SCOPED_TRACE("byte " + std::to_string(b) + " at (" + std::to_string(x + int(i)) + "," +
                     std::to_string(y) + ")");
        EXPECT_FALSE(ch < 0x20 || (ch >= 0x7F && ch <= 0x9F)) << "shows U+" << std::hex << int(ch);
        if (b >= 0x21 && b <= 0x7E) {
            EXPECT_EQ(ch, char32_t(b));
        }
        if (b == 32 || b == 255) {
            EXPECT_EQ(ch, U' ');
            continue;
        }
        EXPECT_NE(ch, U' ');
        auto [at, fresh] = seen.emplace(ch, b);
        EXPECT_TRUE(fresh) << "same glyph as byte " << at->second;
    }
}

// Bytes 1 to 255 but the ones that shape the data (LF, CR, Ctrl-Z, and `also`), in order.
std::string everyDataByte(char also = '\n')
{
    std::string out;
    for (int b = 1; b < 256; ++b)
        if (b != '\n' && b != '\r' && b != 26 && b != static_cast<unsigned char>(also))
            out += static_cast<char>(b);
    return out;
}

TEST(HostileBytes, EveryByteOfABulletinIsOneGlyph)
{
    // Sixteen rows of sixteen values; the LF, CR and Ctrl-Z bytes do their text-mode work
    // and NUL ends its line: all 256 values are in the file.
    std::string file, data = everyDataByte();
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < data.size(); i += 16) {
        rows.push_back(data.substr(i, 16));
        file += rows.back() + "\r\n";
    }
    file += std::string("NUL\0lost\n", 9) + "\x1a"
                                            "after Ctrl-Z\n";
    Scratch s;
    s.write("QXDATA.DAT", entry("B.TXT", "Every byte"));
    s.write("B.TXT", file);
    auto t = startQuillory(s);
    ASSERT_TRUE(t->waitFor("Select Bulletin")) << t->screen();
    t->send(key::Enter);
    ASSERT_TRUE(t->waitFor("NUL")) << t->screen();
    t->waitStable();

    std::map<char32_t, int> seen;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int y = 4 + static_cast<int>(r);
        expectOneGlyphPerByte(*t, 1, y, rows[r], seen);
        EXPECT_EQ(t->text(1 + int(rows[r].size()), y, 76 - int(rows[r].size())),
                  std::string(76 - rows[r].size(), ' '))
            << "row " << r << " is longer than its bytes\n"
            << t->screen();
    }
    EXPECT_EQ(windowRow(*t, int(rows.size())), padCells("NUL", 76));
    EXPECT_EQ(windowRow(*t, int(rows.size()) + 1), padCells("", 76)) << "read past the Ctrl-Z";
    // Known glyphs of the PC's character set.
    EXPECT_EQ(seen.at(U'\u25CB'), 9);
    EXPECT_EQ(seen.at(U'\u2190'), 27);
    EXPECT_EQ(seen.at(U'\u2302'), 127);
    EXPECT_EQ(seen.at(U'\u2588'), 0xDB);
    expectModesHeld(*t);
    expectAnswersKeys(*t);
    quitNormally(*t);
    expectNoRawControls(*t);
}

TEST(HostileBytes, EveryByteOfATitleIsOneGlyph)
{
    // Titles of up to 54 bytes without a comma, which would end the title.
    std::string data = everyDataByte(','), config;
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < data.size(); i += 54) {
        titles.push_back(data.substr(i, 54));
        config += entry("B.TXT", titles.back());
    }
    Scratch s;
    s.write("QXDATA.DAT", config);
    auto t = startQuillory(s);
    ASSERT_TRUE(t->waitFor("Select Bulletin")) << t->screen();
    t->waitStable();

    std::map<char32_t, int> seen;
    for (std::size_t i = 0; i < titles.size(); ++i)
        expectOneGlyphPerByte(*t, listX, listY + int(i), titles[i], seen);
    expectModesHeld(*t);
    expectAnswersKeys(*t);
    quitNormally(*t);
    expectNoRawControls(*t);
}

// The loader takes 1000 entries of 132 characters from the front of a 100 MB line and reads
// no further: entry 1000 (counting from 0) is never shown.
TEST(HostileFiles, HundredMegabyteLineGivesThousandEntries)
{
    std::string head;
    for (int k = 0; k <= 1000; ++k) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "L%04d ", k);
        std::string chunk = tag;
        chunk.resize(132, static_cast<char>('a' + k % 26));
        head += chunk;
    }
    Scratch s;
    s.write("QXDATA.DAT", entry("HUGE.TXT", "Huge"));
    sparseFile(s, "HUGE.TXT", head, hundredMegabytes);
    auto t = startQuillory(s);
    ASSERT_TRUE(t->waitFor("Select Bulletin")) << t->screen();
    t->send(key::Enter);
    ASSERT_TRUE(t->waitFor("L0017")) << t->screen();
    t->waitStable();
    EXPECT_EQ(windowRow(*t, 0), "L0000 " + std::string(70, 'a'));
    EXPECT_EQ(windowRow(*t, 17), "L0017 " + std::string(70, 'r'));

    // The bottom of the scroll range: entries 982 to 999 fill the 18 rows.
    t->send(key::CtrlPgDn);
    ASSERT_TRUE(t->waitFor("L0999")) << t->screen();
    t->waitStable();
    EXPECT_EQ(windowRow(*t, 0).substr(0, 6), "L0982 ");
    EXPECT_EQ(windowRow(*t, 17).substr(0, 6), "L0999 ");
    EXPECT_FALSE(t->find("L1000")) << t->screen();
    expectModesHeld(*t);
    expectAnswersKeys(*t);
    quitNormally(*t);
}

// Opens the one bulletin B.TXT, waits for its first line, and returns the terminal.
std::unique_ptr<PtyTerminal> showBulletin(const Scratch& s, const std::string& firstLine)
{
    auto t = startQuillory(s);
    EXPECT_TRUE(t->waitFor("Select Bulletin")) << t->screen();
    t->send(key::Enter);
    EXPECT_TRUE(t->waitFor(firstLine)) << t->screen();
    return t;
}

// F3, then a box that the program opens only after the copy has ended.
void printAndWait(PtyTerminal& t)
{
    t.send(key::F3);
    expectAnswersKeys(t);
}

TEST(HostileFiles, FileRemovedWhileShownKeepsItsTextAndPrintsNothing)
{
    Scratch s;
    s.write("QXDATA.DAT", entry("B.TXT", "Removed"));
    s.write("B.TXT", "shown before removal\n");
    auto t = showBulletin(s, "shown before removal");
    fs::remove(s / "B.TXT");

    // A box over the window makes it repaint from the lines it holds.
    expectAnswersKeys(*t);
    EXPECT_EQ(windowRow(*t, 0), padCells("shown before removal", 76)) << t->screen();
    // F3 says why on the bottom row until a key, and the printer is not touched.
    t->send(key::F3);
    EXPECT_TRUE(t->waitFor("Cannot open B.TXT: No such file or directory")) << t->screen();
    t->send("x");
    expectAnswersKeys(*t);
    EXPECT_FALSE(fs::exists(s / "PRINTER.OUT")) << "no empty copy";
    EXPECT_TRUE(t->find("Bulletin Display")) << t->screen();
    expectModesHeld(*t);
    quitNormally(*t);
}

TEST(HostileFiles, FileThatGrowsWhileShownKeepsItsTextAndPrintsTheNewContent)
{
    Scratch s;
    s.write("QXDATA.DAT", entry("B.TXT", "Growing"));
    s.write("B.TXT", "first\n");
    auto t = showBulletin(s, "first");
    s.append("B.TXT", "second\nthird\n");

    expectAnswersKeys(*t);
    EXPECT_EQ(windowRow(*t, 0), padCells("first", 76)) << t->screen();
    EXPECT_EQ(windowRow(*t, 1), padCells("", 76)) << t->screen();
    printAndWait(*t);
    EXPECT_EQ(visible(s.read("PRINTER.OUT")), visible("first\r\nsecond\r\nthird\r\n"));
    EXPECT_EQ(windowRow(*t, 1), padCells("", 76)) << t->screen();
    expectModesHeld(*t);
    quitNormally(*t);
}

}  // namespace
}  // namespace e2e::hostile
