#include <cstdio>
#include <cstring>
#include <string>

#include "app/bulletin_app.h"
#include "app/command_line.h"
#include "config/config_check.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "platform/startup_notices.h"
#include "platform/terminal_driver.h"
#include "platform/tty_driver.h"

namespace {

// Standard output that could not be written (a closed pipe, a full disk) is a failure.
int finishOutput()
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "quillory: cannot write the output\n");
        return 1;
    }
    return 0;
}

// The configuration path must fit its 40 characters.
bool pathFits(const char* path)
{
    if (std::strlen(path) <= maxConfigPathLength)
        return true;
    std::fprintf(stderr, "quillory: the configuration path is longer than %d characters: %s\n",
                 maxConfigPathLength, path);
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    // The environment is read here once; the rest of the program takes these settings.
    platform::setSettings(platform::Settings::fromEnvironment());
    const CommandLine command = parseCommandLine(argc, argv);
    switch (command.action) {
    case CommandLine::Action::Help: printHelp(stdout); return finishOutput();
    case CommandLine::Action::Version: printVersion(stdout); return finishOutput();
    case CommandLine::Action::UsageError:
        std::fprintf(stderr, "quillory: --check takes at most one configuration file\n"
                             "Try 'quillory --help'.\n");
        return 2;
    case CommandLine::Action::Check: {
        if (!pathFits(command.configPath))
            return 1;
        const platform::Settings& s = platform::settings();
        const int status = checkConfiguration(command.configPath, platform::todayYYYYMMDD(s),
                                              s.charset, stdout, s.notUnderstood);
        return finishOutput() != 0 ? 1 : status;
    }
    case CommandLine::Action::Run: break;
    }
    // Exactly one argument is the configuration path.
    if (argc == 2 && !pathFits(argv[1]))
        return 1;
    std::string error;
    auto terminal = platform::openTtyTerminal(error);
    if (!terminal) {
        std::fprintf(stderr, "quillory: %s\n", error.c_str());
        return 1;
    }
    platform::setTerminal(terminal.get());
    for (const std::string& notice : platform::settings().notUnderstood)
        platform::addStartupNotice(notice);
    // A difference between a partial and a whole paint aborts, naming the cell.
    TProgram::checkPartialPaints = platform::settings().checkPaints;
    TView::cursorOnFocus = platform::settings().cursorOnFocus;
    {
        TBulletinApp app(argc, argv);
        app.run();
    }
    platform::setTerminal(nullptr);
    terminal.reset();
    return 0;
}
