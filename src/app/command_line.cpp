#include "app/command_line.h"

#include <cstring>

#ifndef QUILLORY_VERSION
#define QUILLORY_VERSION "unknown"
#endif

// configPath is filled from the arguments for Check alone. With a plain file argument the action
// stays Run and configPath keeps its default, as TBulletinApp takes the path from argv itself. The
// path is not copied, so argv must outlive the result.
CommandLine parseCommandLine(int argc, char** argv)
{
    CommandLine c;
    if (argc < 2 || !argv[1])
        return c;
    const char* first = argv[1];
    if (std::strcmp(first, "--check") == 0) {
        // "--check" alone (argc 2) keeps the default file, "--check A" (argc 3) takes A even if it
        // begins with a dash, and "--check A B" (argc 4) becomes UsageError, for which main
        // returns 2.
        if (argc == 3)
            c.configPath = argv[2];
        c.action = argc <= 3 ? CommandLine::Action::Check : CommandLine::Action::UsageError;
        return c;
    }
    // With a further argument even --help is ignored: "--help x" has argc 3 and starts a normal
    // run on QXDATA.DAT.
    if (argc != 2)
        return c;
    if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0)
        c.action = CommandLine::Action::Help;
    else if (std::strcmp(first, "--version") == 0 || std::strcmp(first, "-V") == 0)
        c.action = CommandLine::Action::Version;
    return c;
}

// The literals are joined at compile time, so QUILLORY_VERSION must expand to a string literal,
// not a bare number.
void printVersion(std::FILE* out) { std::fputs("quillory " QUILLORY_VERSION "\n", out); }

void printHelp(std::FILE* out)
{
    std::fputs("Usage: quillory [CONFIGURATION-FILE]\n"
               "       quillory --check [CONFIGURATION-FILE]\n"
               "       quillory -h | --help\n"
               "       quillory -V | --version\n"
               "\n"
               "Shows the bulletins that are current today: a list of them, the chosen one in\n"
               "a window that scrolls both ways, printed on request. With one argument, that is\n"
               "the configuration file (at most 40 characters); otherwise QXDATA.DAT in the\n"
               "current directory. The bulletins and QXMSG.DAT (the two banner lines) are\n"
               "looked for in the current directory, then beside the configuration.\n"
               "\n"
               "Options:\n"
               "  -h, --help      show this text and exit\n"
               "  -V, --version   show the name and version and exit\n"
               "  --check [FILE]  read the configuration as the list does and report on each\n"
               "                  record (listed, expired, not yet current, not listed, or the\n"
               "                  error box the list would show), without opening the screen;\n"
               "                  exit 0 when the list would open and every listed bulletin\n"
               "                  can be opened, else 1; 2 for more than one file\n"
               "\n"
               "Keys:\n"
               "  Alt-X           quit (from every level; inside a box, close it first)\n"
               "  Alt-B           open the list of bulletins\n"
               "  Enter, Space    open the chosen bulletin (also a double click)\n"
               "  arrows, PgUp, PgDn, Home, End, Ctrl-PgUp, Ctrl-PgDn, Ctrl-Left, Ctrl-Right,\n"
               "  mouse wheel     move in the list; scroll the bulletin (Home and End in the\n"
               "                  list: the first and the last entry of the page shown)\n"
               "  F3              print the bulletin shown\n"
               "  / or F7         find a text in the bulletin shown (no capital: any case)\n"
               "  n, N            the next, the previous match\n"
               "  a-z, 0-9        in the list: go to the next title that begins with it\n"
               "  F1              help\n"
               "  F10             about\n"
               "  Esc             close the window, the list or a box\n"
               "  Ctrl-L          repaint the whole screen\n"
               "\n"
               "Settings (environment variables):\n"
               "  QUILLORY_PRINTER=PATH | '|COMMAND ARGS'\n"
               "                  where printing goes: a device, FIFO or file, or a program\n"
               "                  run without a shell (unset: /dev/lp0 when it exists, else lp)\n"
               "  QUILLORY_PRINTER_TIMEOUT_MS=N\n"
               "                  milliseconds a printer may take nothing before it has failed\n"
               "                  (10000)\n"
               "  QUILLORY_CHARSET=cp437|utf-8|latin1|auto (any case; also utf8, latin-1,\n"
               "                  iso-8859-1, iso8859-1, cp1252, windows-1252)\n"
               "                  the character set of bulletins, titles and banner lines\n"
               "                  (cp437; latin1 with Windows-1252 in 0x80-0x9F; auto: UTF-8\n"
               "                  for a file that is valid UTF-8 with a multi-byte character,\n"
               "                  else cp437)\n"
               "  QUILLORY_TABS=N show a tab as blanks to the next multiple of N columns\n"
               "                  (1-16); unset or 0: one glyph\n"
               "  QUILLORY_TODAY=YYYYMMDD\n"
               "                  take that day as today\n"
               "  QUILLORY_IDLE_MINUTES=N\n"
               "                  end as Alt-X does after N minutes without a key or a click\n"
               "                  (1-10080); unset or 0: never\n"
               "  QUILLORY_CURSOR=focus\n"
               "                  the cursor stands on what has the focus, for screen readers\n"
               "  NO_COLOR        show the screen without colours\n"
               "  ESCDELAY=N      milliseconds to wait after Esc for the rest of a key (25)\n"
               "\n"
               "A value that is not understood is named when the screen opens (and by --check);\n"
               "the default is used.\n",
               out);
}
