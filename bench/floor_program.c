/* The floor of the benchmark: reads a key with one read and writes one line with one write.
 * Any terminal program needs at least this much to answer a key; q ends it. */
#include <stdio.h>
#include <termios.h>
#include <unistd.h>

int main(void)
{
    struct termios saved, raw;
    tcgetattr(0, &saved);
    raw = saved;
    raw.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(0, TCSANOW, &raw);
    char line[96];
    int n = snprintf(line, sizeof line, "\x1b[?1049h\x1b[Hfloor ready");
    write(1, line, (size_t)n);
    unsigned long keys = 0;
    char in[64];
    ssize_t got;
    while ((got = read(0, in, sizeof in)) > 0 && in[0] != 'q') {
        n = snprintf(line, sizeof line, "\x1b[Hkey %lu: %zd bytes\x1b[K", ++keys, got);
        write(1, line, (size_t)n);
    }
    write(1, "\x1b[?1049l", 8);
    tcsetattr(0, TCSANOW, &saved);
    return 0;
}
