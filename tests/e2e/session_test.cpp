// What a session served to someone who may walk away needs: the idle limit.

#include <chrono>
#include <string>
#include <thread>

#include "program_fixture.h"

namespace e2e {
namespace {

class SessionTest : public ProgramTest {
protected:
    void SetUp() override
    {
        writeFile("QXDATA.DAT", configRecord("B.TXT", "Canteen"));
        writeFile("B.TXT", "Soup of the day\n");
    }
};

// The limit runs from the last key or click, and ends the program with status 0 wherever it
// waits: here in the Help box, where Alt-X does nothing.
TEST_F(SessionTest, IdleLimitEndsTheProgramAfterTheLastKeyOrClick)
{
    PtyOptions options;
    options.env = {"QUILLORY_IDLE_MS=700"};
    PtyTerminal t = start({}, options);
    ASSERT_TRUE(shows(t, "Canteen"));
    t.send(key::Enter);
    ASSERT_TRUE(shows(t, "Soup of the day"));
    t.send(key::F1);
    ASSERT_TRUE(shows(t, "Help"));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1400);
    auto lastInput = std::chrono::steady_clock::now();
    for (int i = 0; lastInput < until; ++i) {
        t.send(i % 2 ? key::Tab : mouse::click(0, 0));
        lastInput = std::chrono::steady_clock::now();
        t.pump(250);
        ASSERT_FALSE(t.waitExit(0).ended) << "ended while keys and clicks came";
    }
    EXPECT_TRUE(endsRestored(t, 0, 3000));
    EXPECT_GE(std::chrono::steady_clock::now() - lastInput, std::chrono::milliseconds(650));
}

}  // namespace
}  // namespace e2e
