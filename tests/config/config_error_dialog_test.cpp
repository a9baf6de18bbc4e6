// The configuration error notice: its fixed place and texts, and the end of the program after it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/bulletin_list.h"
#include "framework/keys.h"
#include "framework/scroll_bar.h"
#include "support/headless_app.h"
#include "support/scratch_dir.h"
#include "support/screen_text.h"

namespace {

// The gray dialog's looks: its frame and background, the close icon, the static texts, the
// green button with its hot key and its own shadow, the dialog's shadow, the desktop.
const Legend noticeLooks = {{'f', 0x7F}, {'i', 0x7A}, {'t', 0x70}, {'b', 0x2F},
                            {'h', 0x2E}, {'s', 0x08}, {'.', 0x71}};

// The notice as it stands on the screen, from column 20 and row 7 whatever the screen's size,
// its two variable lines filled in.
std::string notice(const std::string& lineNo, const std::string& last)
{
    auto line = [](const std::string& text) {
        return "║ " + text + std::string(37 - text.size(), ' ') + "║";
    };
    return R"(
╔═[■]═══════ -- ERROR!! -- ════════════╗
║                                      ║
║ Error reading config.                ║
║ Please note the following:           ║
║                                      ║
)" + line("Line No: " + lineNo) +
           R"(
║ Module:BuildArray                    ║
║                                      ║
)" + line(last) +
           R"(
║                                      ║
║                  OK   ▄              ║
║                ▀▀▀▀▀▀▀▀              ║
╚══════════════════════════════════════╝
)";
}

struct LayoutCase {
    std::int16_t status;
    std::uint16_t kind;
    const char* field;
    const char* lastLine;
    int width;
    int height;
};

TEST(ConfigErrorDialog, StandsAtItsFixedPlaceWithItsTexts)
{
    const LayoutCase cases[] = {
        {2, 2, "", "Error on Open", 80, 25},
        {2, 3, "file name", "Error on field: file name", 80, 25},
        {1, 6, "code", "Error on field: code", 132, 43},
    };
    ScratchDir dir;
    dir.write("QXDATA.DAT", "");
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", status " << c.status << " on "
                                        << c.width << "x" << c.height);
        HeadlessApp h(c.width, c.height);
        bool shown = false;
        // Desktop (20,6)-(60,19) is screen columns 20..59 and rows 7..19, whatever the size;
        // the shadow takes two columns to the right and one row below.
        h.driver()
            .check([&](const platform::HeadlessDriver& d) {
                shown = true;
                EXPECT_EQ(picture(d, TRect(20, 7, 60, 20)),
                          notice(std::to_string(c.status), c.lastLine));
                EXPECT_EQ(looks(d, TRect(20, 7, 62, 21), noticeLooks), R"(
ffiiifffffffffffffffffffffffffffffffffff..
ffffffffffffffffffffffffffffffffffffffffss
fftttttttttttttttttttttttfffffffffffffffss
ffttttttttttttttttttttttttttttffffffffffss
ffffffffffffffffffffffffffffffffffffffffss
ffttttttttttttttttttttttttttttffffffffffss
ffttttttttttttttttttttttttttttffffffffffss
ffffffffffffffffffffffffffffffffffffffffss
ffttttttttttttttttttttttttttttffffffffffss
ffffffffffffffffffffffffffffffffffffffffss
ffffffffffffffftbbbhbbbbtfffffffffffffffss
fffffffffffffffttttttttttfffffffffffffffss
ffffffffffffffffffffffffffffffffffffffffss
..ssssssssssssssssssssssssssssssssssssssss
)");
            })
            .key(kbEsc);

        auto* bar = new TScrollBar(TRect(64, 1, 65, 10));
        auto* list = new TBulletinList(TRect(1, 1, 64, 10), 1, bar, "QXDATA.DAT");
        list->showConfigError(c.status, c.kind, c.field);
        EXPECT_TRUE(shown);
        EXPECT_FALSE(h.driver().exhausted()) << "Esc closes the notice";
        delete list;
        delete bar;
    }
}

const platform::HeadlessDriver* watched = nullptr;

TEST(ConfigErrorDialogDeathTest, AMissingFileEndsTheProgramWithStatus1AfterTheNotice)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScratchDir dir;
    EXPECT_EXIT(
        {
            HeadlessApp h;
            watched = &h.driver();
            // The script ends with the Enter that closes the notice; had the program waited
            // for input again, the driver would have been exhausted.
            std::atexit([] {
                std::fprintf(stderr, "script %s\n", watched->exhausted() ? "overrun" : "used up");
            });
            h.driver()
                .check([](const platform::HeadlessDriver& d) {
                    std::fprintf(stderr, "notice [%s] [%s]\n", d.text(22, 12, 10).c_str(),
                                 d.text(22, 15, 13).c_str());
                })
                .key(kbEnter);
            TBulletinList list(TRect(1, 1, 64, 10), 1, new TScrollBar(TRect(64, 1, 65, 10)),
                               "missing.dat");
            std::exit(0);
        },
        testing::ExitedWithCode(1), "notice \\[Line No: 2\\] \\[Error on Open\\].*script used up");
}

}  // namespace
