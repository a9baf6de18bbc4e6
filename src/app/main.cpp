#include <cstdio>
#include <cstring>
#include <string>

#include "app/bulletin_app.h"
#include "config/config_file_name.h"
#include "platform/ncurses_driver.h"
#include "platform/terminal_driver.h"

int main(int argc, char** argv)
{
    // Exactly one argument is the configuration path; it must fit its 40 characters.
    if (argc == 2 && std::strlen(argv[1]) > configFileNameSize - 1) {
        std::fprintf(stderr, "quillory: the configuration path is longer than %d characters: %s\n",
                     configFileNameSize - 1, argv[1]);
        return 1;
    }
    std::string error;
    auto terminal = platform::openNcursesTerminal(error);
    if (!terminal) {
        std::fprintf(stderr, "quillory: %s\n", error.c_str());
        return 1;
    }
    platform::setTerminal(terminal.get());
    {
        TBulletinApp app(argc, argv);
        app.run();
    }
    platform::setTerminal(nullptr);
    terminal.reset();
    return 0;
}
