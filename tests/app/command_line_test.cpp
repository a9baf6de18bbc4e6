/*
 * Runs parseCommandLine over a table of argument lists and checks the action and the configuration
 * path it returns. An option counts only when it stands alone, save that --check takes one path
 * after it. Each list is made into an argv as main receives it, with the program name first and a
 * null pointer last.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

using Action = CommandLine::Action;

struct Case {
    std::vector<std::string> args;  // after the program name
    Action action;
    // A case that gives no path expects the default, even {"OTHER.DAT"} and the usage error.
    std::string checkPath = "QXDATA.DAT";
};

TEST(CommandLineTest, OptionsStandAloneAndEverythingElseKeepsItsOldMeaning)
{
    const std::vector<Case> cases = {
        {{}, Action::Run},
        {{"OTHER.DAT"}, Action::Run},
        {{"--help"}, Action::Help},
        {{"-h"}, Action::Help},
        {{"--version"}, Action::Version},
        {{"-V"}, Action::Version},
        {{"--check"}, Action::Check},
        {{"--check", "sub/LIST.DAT"}, Action::Check, "sub/LIST.DAT"},
        {{"--check", "A", "B"}, Action::UsageError},
        // Two or more arguments are ignored, options or not; unknown ones are file names.
        {{"--help", "x"}, Action::Run},
        {{"-V", "-h"}, Action::Run},
        {{"--helpme"}, Action::Run},
        {{"-v"}, Action::Run},
        {{"x", "--check"}, Action::Run},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv{const_cast<char*>("quillory")};
        std::string shown;
        for (const std::string& a : c.args) {
            argv.push_back(const_cast<char*>(a.c_str()));
            shown += " " + a;
        }
        // The null is not an argument, hence size() - 1 for the count below.
        argv.push_back(nullptr);
        CommandLine got = parseCommandLine(static_cast<int>(argv.size()) - 1, argv.data());
        EXPECT_EQ(got.action, c.action) << "quillory" << shown;
        EXPECT_EQ(got.configPath, c.checkPath) << "quillory" << shown;
    }
}

}  // namespace
