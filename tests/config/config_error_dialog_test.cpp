// The configuration error notice: its fixed place and texts, and the end of the program after it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/bulletin_list.h"
#include "config/config_file_name.h"
#include "framework/keys.h"
#include "framework/scroll_bar.h"
#include "support/headless_app.h"
#include "support/scratch_dir.h"
#include "support/screen_text.h"

namespace {

std::string padded(const std::string& s, std::size_t width) { return s + std::string(width - s.size(), ' '); }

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
    std::strcpy(configFileName, "QXDATA.DAT");
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", status " << c.status << " on "
                                        << c.width << "x" << c.height);
        HeadlessApp h(c.width, c.height);
        bool shown = false;
        // Desktop (20,6)-(60,19) is screen columns 20..59 and rows 7..19, whatever the size.
        h.driver().check([&](const platform::HeadlessDriver& d) {
            shown = true;
            EXPECT_EQ(utf8Text(d, 20, 7, 1), "╔") << screenDump(d);
            EXPECT_EQ(utf8Text(d, 59, 7, 1), "╗");
            EXPECT_EQ(utf8Text(d, 20, 19, 1), "╚");
            EXPECT_EQ(utf8Text(d, 59, 19, 1), "╝");
            EXPECT_NE(d.text(20, 7, 40).find("-- ERROR!! --"), std::string::npos);
            EXPECT_EQ(d.text(21, 9, 24), " Error reading config.  ");
            EXPECT_EQ(d.text(21, 10, 29), padded(" Please note the following:", 29));
            EXPECT_EQ(d.text(21, 12, 29), padded(" Line No: " + std::to_string(c.status), 29));
            EXPECT_EQ(d.text(21, 13, 29), padded(" Module:BuildArray", 29));
            EXPECT_EQ(d.text(21, 15, 29), padded(std::string(" ") + c.lastLine, 29));
            for (int y : {8, 11, 14, 16})
                EXPECT_EQ(d.text(21, y, 38), std::string(38, ' ')) << "row " << y;
            // The button (15,10)-(25,12): its title row and its shadow.
            EXPECT_EQ(d.text(35, 17, 10), "    OK   \xDC");
            EXPECT_EQ(utf8Text(d, 37, 18, 8), "▀▀▀▀▀▀▀▀");
        }).key(kbEsc);

        auto* bar = new TScrollBar(TRect(64, 1, 65, 10));
        auto* list = new TBulletinList(TRect(1, 1, 64, 10), 1, bar);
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
    std::strcpy(configFileName, "missing.dat");
    EXPECT_EXIT(
        {
            HeadlessApp h;
            watched = &h.driver();
            // The script ends with the Enter that closes the notice; had the program waited
            // for input again, the driver would have been exhausted.
            std::atexit([] { std::fprintf(stderr, "script %s\n", watched->exhausted() ? "overrun" : "used up"); });
            h.driver().check([](const platform::HeadlessDriver& d) {
                std::fprintf(stderr, "notice [%s] [%s]\n", d.text(22, 12, 10).c_str(), d.text(22, 15, 13).c_str());
            }).key(kbEnter);
            TBulletinList list(TRect(1, 1, 64, 10), 1, new TScrollBar(TRect(64, 1, 65, 10)));
            std::exit(0);
        },
        testing::ExitedWithCode(1), "notice \\[Line No: 2\\] \\[Error on Open\\].*script used up");
}

}  // namespace
