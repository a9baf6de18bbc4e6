// Terminal resizes at every level of the program: whatever sizes the terminal goes through,
// coming back to a size shows exactly the screen that size showed before, every cell and
// colour; a terminal too small for a box cuts the box off without shrinking it.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "framework/keys.h"
#include "support/program_run.h"
#include "support/screen_text.h"

namespace {

using platform::HeadlessDriver;

struct Size {
    int width, height;
};

// A whole screen: its text rows, and apart from them its attributes (two hex digits a cell).
struct Picture {
    std::vector<std::string> text;
    std::vector<std::string> attrs;
    bool operator==(const Picture&) const = default;
};

Picture picture(const HeadlessDriver& d)
{
    Picture p;
    for (int y = 0; y < d.height(); ++y) {
        p.text.push_back(utf8Row(d, y));
        std::string a;
        for (int x = 0; x < d.width(); ++x) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", d.attr(x, y));
            a += hex;
        }
        p.attrs.push_back(a);
    }
    return p;
}

// The rows that differ, text and attributes each, as before / after.
std::string difference(const Picture& before, const Picture& after)
{
    std::ostringstream out;
    auto rows = [&out](const char* what, const std::vector<std::string>& b,
                       const std::vector<std::string>& a) {
        if (b.size() != a.size())
            out << what << ": " << b.size() << " rows before, " << a.size() << " after\n";
        for (std::size_t y = 0; y < b.size() && y < a.size(); ++y)
            if (b[y] != a[y])
                out << what << " row " << y << "\n  before |" << b[y] << "|\n  after  |" << a[y]
                    << "|\n";
    };
    rows("text", before.text, after.text);
    rows("attributes", before.attrs, after.attrs);
    return out.str();
}

// The screen cells that a UTF-8 text takes: one for each character.
int cells(std::string_view utf8)
{
    int n = 0;
    for (unsigned char c : utf8)
        n += (c & 0xC0) != 0x80;
    return n;
}

struct Sequence {
    std::string name;
    std::vector<Size> sizes;  // the last is the size the level was reached at
};

std::vector<Sequence> sequences()
{
    std::vector<Sequence> s = {
        // Every box is at least 31 columns and 11 rows; the desktop is 2 rows less.
        {"narrower than every box", {{30, 25}, {80, 25}}},
        {"lower than every box", {{80, 10}, {80, 25}}},
        {"smaller both ways", {{40, 12}, {80, 25}}},
        {"a little narrower", {{64, 25}, {80, 25}}},
        {"down to 10 x 4", {{10, 4}, {80, 25}}},
        {"down to 1 x 1 and up by steps", {{1, 1}, {2, 2}, {20, 5}, {79, 24}, {80, 25}}},
        {"no rows, no columns and back", {{1, 25}, {80, 1}, {80, 25}}},
        {"larger both ways", {{120, 40}, {80, 25}}},
        {"far larger, then small, then one cell larger", {{250, 80}, {33, 7}, {81, 26}, {80, 25}}},
        {"wide and low, then narrow and tall", {{200, 6}, {12, 70}, {80, 25}}},
    };
    Sequence random{"40 pseudo-random sizes", {}};
    std::mt19937 generator(11);
    std::uniform_int_distribution<int> width(1, 200), height(1, 70);
    for (int i = 0; i < 39; ++i)
        random.sizes.push_back({width(generator), height(generator)});
    random.sizes.push_back({80, 25});
    s.push_back(random);
    return s;
}

std::string bulletinText()
{
    std::string text;
    for (int i = 1; i <= 300; ++i) {
        text += "line " + std::to_string(i) + " ";
        text += std::string(static_cast<std::size_t>(i % 40), static_cast<char>('a' + i % 26));
        text += " " + std::to_string(i) + "|\n";
    }
    return text;
}

// Where the program stands when the terminal changes size, how it gets there and out again.
struct Level {
    const char* name;
    bool configured;  // else QXDATA.DAT is missing: the configuration error box
    void (*reach)(HeadlessDriver&);
    void (*leave)(HeadlessDriver&);
    int exitStatus;  // the error boxes end the program with 1
    // What shows that the level was reached: a text at a screen place, and one that is gone.
    int x, y;
    const char* text;
    const char* absent;
};

void toWindow(HeadlessDriver& d)
{
    d.key(kbEnter);  // the first entry
    for (int i = 0; i < 6; ++i)
        d.key(kbPgDn);
    for (int i = 0; i < 30; ++i)
        d.key(kbRight);
}

const Level levels[] = {
    {"desktop with banner", true, [](HeadlessDriver& d) { d.key(kbEsc); },
     [](HeadlessDriver& d) { d.key(kbAltX); }, 0, 27, 1, "Ferrandan Staff Bulletins ",
     "Select Bulletin"},
    {"bulletin list", true, [](HeadlessDriver& d) { d.key(kbDown).key(kbDown); },
     [](HeadlessDriver& d) { d.key(kbAltX); }, 0, 8, 10, " Bulletin number 3 ", " HELP "},
    {"Help over the list", true, [](HeadlessDriver& d) { d.key(kbDown).key(kbF1); },
     [](HeadlessDriver& d) { d.key(kbEsc).key(kbAltX); }, 0, 16, 9,
     "Use up/down arrow keys and enter", "Bulletin Display"},
    {"bulletin window scrolled to the middle", true, &toWindow,
     [](HeadlessDriver& d) { d.key(kbAltX); }, 0, 1, 4, "zz 103|", " HELP "},
    {"Help over the window", true,
     [](HeadlessDriver& d) {
         toWindow(d);
         d.key(kbF1);
     },
     [](HeadlessDriver& d) { d.key(kbEsc).key(kbAltX); }, 0, 14, 9,
     "Use up/down arrow keys and PgUp", "About Quillory"},
    {"About over the window", true,
     [](HeadlessDriver& d) {
         toWindow(d);
         d.key(kbF10);
     },
     [](HeadlessDriver& d) { d.key(kbEsc).key(kbAltX); }, 0, 34, 7, "Quillory", " HELP "},
    {"zoomed window scrolled to the middle", true,
     [](HeadlessDriver& d) {
         toWindow(d);
         d.click(74, 3);
     },
     [](HeadlessDriver& d) { d.key(kbAltX); }, 0, 0, 1, "╔═[■]", "Select Bulletin"},
    // Moved and resized by the user: that is its place now, and resizes keep it.
    {"window resized and moved by mouse", true,
     [](HeadlessDriver& d) {
         toWindow(d);
         d.press(77, 22).move(70, 18).release(70, 18);  // the bottom-right corner
         d.press(30, 3).move(36, 6).release(36, 6);     // the top border
     },
     [](HeadlessDriver& d) { d.key(kbAltX); }, 0, 6, 6, "╔", "About Quillory"},
    {"configuration error box", false, [](HeadlessDriver&) {},
     [](HeadlessDriver& d) { d.key(kbEnter); }, 1, 21, 9, " Error reading config.",
     "Select Bulletin"},
    {"file error box", true, [](HeadlessDriver& d) { d.key(kbDown).key(kbDown).key(kbEnter); },
     [](HeadlessDriver& d) { d.key(kbEnter); }, 1, 7, 15, "Cannot open file: MISSING.TXT",
     "Bulletin Display"},
};

// Runs the program to the level, takes the picture, goes through every sequence and compares;
// returns what differed (nothing when every picture came back).
std::string resizeAtLevel(const Level& level)
{
    ProgramRun p;
    p.dir.write("QXMSG.DAT", "Ferrandan Staff Bulletins\nQuillory reader\n");
    if (level.configured) {
        std::string config;
        for (int i = 1; i <= 12; ++i)
            config += currentRecord(i == 3 ? "MISSING.TXT" : "B.TXT",
                                    "Bulletin number " + std::to_string(i));
        p.dir.write("QXDATA.DAT", config);
        p.dir.write("B.TXT", bulletinText());
    }
    HeadlessDriver& d = p.driver();
    level.reach(d);
    auto before = std::make_shared<Picture>();
    auto failures = std::make_shared<std::string>();
    d.check([before, failures, &level](const HeadlessDriver& drv) {
        *before = picture(drv);
        if (utf8Text(drv, level.x, level.y, cells(level.text)) != level.text ||
            screenDump(drv).find(level.absent) != std::string::npos)
            *failures += "not at the level; the screen was:\n" + screenDump(drv);
    });
    for (const Sequence& s : sequences()) {
        for (Size size : s.sizes)
            d.resize(size.width, size.height);
        d.check([before, failures, name = s.name](const HeadlessDriver& drv) {
            Picture after = picture(drv);
            if (!(after == *before))
                *failures += "after " + name + ":\n" + difference(*before, after);
        });
    }
    if (level.exitStatus != 0) {
        // The program ends when the box closes: the death test reads the verdict from here.
        d.check([failures, &level](const HeadlessDriver&) {
            if (failures->empty())
                std::fprintf(stderr, "every picture came back\n");
            else
                std::fprintf(stderr, "%s: %s\n", level.name, failures->c_str());
        });
    }
    level.leave(d);
    p.run();
    if (d.exhausted())
        *failures += "the level did not take the keys that close it\n";
    return *failures;
}

TEST(ResizeDeathTest, EveryLevelShowsTheSameScreenAfterAnySeriesOfSizes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Level& level : levels) {
        SCOPED_TRACE(level.name);
        if (level.exitStatus == 0) {
            EXPECT_EQ(resizeAtLevel(level), "");
        } else {
            // The box ends the program once it is closed: the pictures are judged before that.
            EXPECT_EXIT(resizeAtLevel(level), testing::ExitedWithCode(level.exitStatus),
                        "every picture came back");
        }
    }
}

}  // namespace
