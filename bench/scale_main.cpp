// quillory_scale: how the configuration loader, the bulletin loader and printing grow with
// their input, beside `cat` for printing; and what one whole-screen repaint costs.
//
//   quillory_scale [--json FILE] [--runs N] [--dir DIR]

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "app/bulletin_app.h"
#include "bench_inputs.h"
#include "bench_stats.h"
#include "config/bulletin_list.h"
#include "framework/program.h"
#include "framework/scroll_bar.h"
#include "json_writer.h"
#include "platform/bios_keys.h"
#include "platform/clock.h"
#include "platform/headless_driver.h"
#include "platform/settings.h"
#include "reader/bulletin_dialog.h"
#include "reader/bulletin_state.h"
#include "reader/reading_session.h"
#include "reader/text_store.h"
#include "scale_inputs.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t MB = std::size_t{1000} * 1000;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The highest resident size so far, which Linux gives in KiB. It never falls, so a difference of
// two calls shows only growth beyond every earlier peak.
long peakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Ends the process from any depth, including inside the timed lambdas. Being noreturn, it lets
// callers go on without a value to return.
[[noreturn]] void die(const std::string& why)
{
    std::fprintf(stderr, "quillory_scale: %s\n", why.c_str());
    std::exit(1);
}

double median(std::vector<double> v) { return bench::summarize(std::move(v)).median; }
// The fastest of the runs: what the code costs when nothing else on the machine gets in the way.
double best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Runs `once` n times (after one untimed run that brings the file into the page cache).
double timed(int n, const std::function<void()>& once)
{
    once();
    std::vector<double> ms;
    for (int i = 0; i < n; ++i) {
        auto t0 = Clock::now();
        once();
        ms.push_back(msSince(t0));
    }
    // Needs at least one timed run, since best reads the minimum without checking for an empty
    // list; main raises --runs to 1 for this reason.
    return best(ms);
}

// --- The configuration loader --------------------------------------------------------------

struct LoaderFigure {
    long records;
    std::size_t fileBytes;
    double ms;
    long rssGrowthKb;
};

LoaderFigure configLoader(long records, int runs)
{
    const std::string name = "EXP" + std::to_string(records) + ".DAT";
    std::string error;
    if (!bench::writeExpiredConfig(name, records, error))
        die(error);
    const long before = peakRssKb();
    double ms = timed(runs, [&name] {
        // The list moves its bar's range when it is built, so it needs one.
        auto* bar = new TScrollBar(TRect(64, 1, 65, 10));
        auto* list = new TBulletinList(TRect(0, 0, 64, 9), 1, bar, name.c_str());
        if (list->entries.count != 0)
            die("an expired record was listed");
        destroy(list);
        destroy(bar);
    });
    LoaderFigure f{records, std::filesystem::file_size(name), ms, peakRssKb() - before};
    std::filesystem::remove(name);
    return f;
}

// --- The bulletin loader -------------------------------------------------------------------

struct ReadFigure {
    std::size_t bytes;
    double ms;
    int lines;
};

ReadFigure bulletinLoader(std::size_t bytes, int runs)
{
    const std::string name = "LINE" + std::to_string(bytes / MB) + ".TXT";
    std::string error;
    if (!bench::writeOneLine(name, bytes, error))
        die(error);
    ReadingSession session;
    auto* dialog = new TBulletinDialog(bench::textConfig, session);
    int lines = 0;
    double ms =
        timed(runs, [&] { lines = static_cast<int>(dialog->readFile(name.c_str()).lines.size()); });
    destroy(dialog);
    std::filesystem::remove(name);
    return {bytes, ms, lines};
}

// --- Printing to a FIFO ----------------------------------------------------------------------

pid_t spawn(const std::vector<std::string>& args, int inFd, int outFd)
{
    // posix_spawnp takes pointers to writable characters, so they point into a copy of the
    // arguments. The copy must not change after this loop, and the list must end in a null
    // pointer.
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The descriptors passed in are opened close-on-exec, but their duplicates on standard input
    // and output are not. The child thus holds just the end it was given, which matters for the
    // end of file on the FIFO.
    if (inFd >= 0)
        posix_spawn_file_actions_adddup2(&fa, inFd, STDIN_FILENO);
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&fa, outFd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // The error comes back as the return value and not through errno, hence strerror(rc).
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0)
        die("cannot start " + args[0] + ": " + std::strerror(rc));
    return pid;
}

void reap(pid_t pid)
{
    int st = 0;
    // A signal may interrupt the wait, which is then repeated. The exit status is not looked at.
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
}

struct PrintFigure {
    std::size_t bytes;
    double printMs;
    double catMs;
};

PrintFigure printing(std::size_t bytes, int runs)
{
    const std::string name = "PRINT" + std::to_string(bytes / MB) + ".TXT";
    const std::string fifo = "PRINTER.FIFO";
    std::string error;
    if (!bench::writeText(name, bytes, error))
        die(error);
    ::unlink(fifo.c_str());
    if (::mkfifo(fifo.c_str(), 0600) != 0)
        die("mkfifo: " + std::string(std::strerror(errno)));
    const platform::Settings before = platform::settings();
    platform::Settings printToFifo = before;
    printToFifo.printer = fifo;
    platform::setSettings(printToFifo);
    const BulletinText bulletin{name, name, {}, {}, {}, {}};

    // The reading end is opened here, without waiting for a writer, and handed to `cat`: the
    // printer's open does not wait for a reader, so one must exist before it runs. A FIFO that
    // no writer holds reads as its end, so a writing end is held here too until the copy is
    // through: else `cat` could end before the writer under test opens the FIFO, which then
    // has no reader (the printer's open fails at once, a blocking open waits for ever).
    auto withReader = [&](const std::function<void()>& write) {
        int in = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        int hold = in < 0 ? -1 : ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (hold < 0 || ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) & ~O_NONBLOCK) != 0)
            die("cannot open the FIFO");
        pid_t reader = spawn({"cat"}, in, -1);
        ::close(in);
        auto t0 = Clock::now();
        write();
        ::close(hold);  // `cat` sees the end once the writer has closed the FIFO too
        reap(reader);
        return msSince(t0);
    };
    auto printOnce = [&] { return withReader([&bulletin] { printFile(bulletin); }); };
    auto catOnce = [&] {
        return withReader([&] {
            // Without waiting: a reader that has gone is an error, not a hang.
            int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (w < 0 || ::fcntl(w, F_SETFL, ::fcntl(w, F_GETFL) & ~O_NONBLOCK) != 0)
                die("cannot open the FIFO for writing: " + std::string(std::strerror(errno)));
            pid_t writer = spawn({"cat", name}, -1, w);
            ::close(w);
            reap(writer);
        });
    };
    printOnce();
    catOnce();
    std::vector<double> p, c;
    for (int i = 0; i < runs; ++i) {
        p.push_back(printOnce());
        c.push_back(catOnce());
    }
    platform::setSettings(before);
    std::filesystem::remove(name);
    std::filesystem::remove(fifo);
    return {bytes, best(p), best(c)};
}

// --- Repaint -------------------------------------------------------------------------------

struct PaintFigure {
    int cols, rows;
    double paintUs;  // one paintScreen with the bulletin window open
    double eventUs;  // one key through the whole program: handling and the repaint after it
};

// Runs the whole program on a headless terminal: opens the bulletin, runs `script`, quits.
double runProgram(int cols, int rows, const std::function<void(platform::HeadlessDriver&)>& script)
{
    // The keys are queued before the program runs. The driver is a local, so the terminal is set
    // back to null before it goes out of scope.
    platform::HeadlessDriver driver(cols, rows);
    platform::setTerminal(&driver);
    driver.key(platform::bios::Enter);
    script(driver);
    // Alt-X closes the window, the dialog and the program.
    driver.key(platform::bios::AltX);
    std::string a0 = "quillory", a1 = bench::textConfig;
    char* argv[] = {a0.data(), a1.data(), nullptr};
    // Covers construction, the event loop and destruction: the inner block ends the program before
    // the time is read.
    auto t0 = Clock::now();
    {
        TBulletinApp app(2, argv);
        app.run();
    }
    double ms = msSince(t0);
    platform::setTerminal(nullptr);
    return ms;
}

// Two measurements: paintScreen called directly in a loop, and whole runs with and without keys,
// whose difference is the cost of the keys.
PaintFigure repaint(int cols, int rows)
{
    constexpr int paints = 2000, keys = 1800;
    std::vector<double> perPaint;
    runProgram(cols, rows, [&](platform::HeadlessDriver& d) {
        // The check runs inside the program, after the Enter queued by runProgram, so the bulletin
        // window is open while it paints.
        d.check([&](const platform::HeadlessDriver&) {
            for (int round = 0; round < 5; ++round) {
                auto t0 = Clock::now();
                for (int i = 0; i < paints; ++i)
                    TProgram::application->paintScreen();
                // Milliseconds to microseconds per paint: 20 ms for 2000 paints is 10 us.
                perPaint.push_back(msSince(t0) * 1000.0 / paints);
            }
        });
    });
    auto keysScript = [](int n) {
        return [n](platform::HeadlessDriver& d) {
            // The first half goes down and the second half up: 900 each for 1800 keys. With n = 0
            // nothing is queued, which gives the base run.
            for (int i = 0; i < n; ++i)
                d.key(i < n / 2 ? platform::bios::Down : platform::bios::Up);
        };
    };
    std::vector<double> perEvent;
    for (int round = 0; round < 5; ++round) {
        double base = runProgram(cols, rows, keysScript(0));
        double full = runProgram(cols, rows, keysScript(keys));
        // Subtracting the base removes start, opening and closing: 95 ms against 5 ms leaves 90
        // ms, or 50 us for each of 1800 keys.
        perEvent.push_back((full - base) * 1000.0 / keys);
    }
    // Medians, because a difference also shrinks when its base run was slow, and the minimum would
    // favour just such a round.
    return {cols, rows, median(perPaint), median(perEvent)};
}

// The format must hold exactly one conversion for a double; longer results are cut at 63
// characters.
std::string fmt(const char* f, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string jsonPath;
    std::string base = "/tmp";
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--json" && i + 1 < argc)
            jsonPath = argv[++i];
        else if (a == "--runs" && i + 1 < argc && bench::parseInt(argv[++i], runs))
            runs = std::max(1, runs);
        else if (a == "--dir" && i + 1 < argc)
            base = argv[++i];
        else {
            std::fprintf(stderr, "usage: quillory_scale [--json FILE] [--runs N] [--dir DIR]\n");
            return 2;
        }
    }
    if (!jsonPath.empty() && jsonPath[0] != '/')
        jsonPath = (std::filesystem::current_path() / jsonPath).string();

    std::string dir = base + "/quillory-scale-XXXXXX";
    if (!::mkdtemp(dir.data()))
        die("mkdtemp in " + base);
    // Relative names from here on: the program's path buffers hold 40 characters.
    if (::chdir(dir.c_str()) != 0)
        die("cannot enter " + dir);
    std::string error;
    if (!bench::writeBenchInputs(".", error))
        die(error);
    int today = 0;
    bench::parseInt(bench::benchToday, today);
    platform::setToday(today);

    std::fprintf(stderr, "configuration loader...\n");
    LoaderFigure l1 = configLoader(100000, runs);
    LoaderFigure l2 = configLoader(1000000, runs);
    std::fprintf(stderr, "bulletin loader...\n");
    ReadFigure r1 = bulletinLoader(10 * MB, runs);
    ReadFigure r2 = bulletinLoader(100 * MB, runs);
    std::fprintf(stderr, "printing...\n");
    PrintFigure p1 = printing(10 * MB, runs);
    PrintFigure p2 = printing(100 * MB, runs);
    std::fprintf(stderr, "repaint...\n");
    PaintFigure s1 = repaint(80, 25);
    PaintFigure s2 = repaint(200, 60);
    (void)::chdir("/");
    std::filesystem::remove_all(dir);

    auto mbps = [](std::size_t bytes, double ms) {
        return static_cast<double>(bytes) / MB / (ms / 1000.0);
    };
    std::cout << "Scale (best of " << runs
              << " runs; growth = time of the input / time of the 10x smaller one)\n";
    std::printf("  %-36s %22s %22s %9s\n", "", "10x smaller", "full", "growth");
    std::printf(
        "  %-36s %22s %22s %9s\n", "configuration loader, expired records",
        (fmt("%.0f", static_cast<double>(l1.records) / 1000) + "k: " + fmt("%.1f ms", l1.ms))
            .c_str(),
        (fmt("%.0f", static_cast<double>(l2.records) / 1000) + "k: " + fmt("%.1f ms", l2.ms))
            .c_str(),
        fmt("%.2fx", l2.ms / l1.ms).c_str());
    std::printf("  %-36s %22s %22s\n", "  peak RSS growth",
                fmt("%+.0f KiB", static_cast<double>(l1.rssGrowthKb)).c_str(),
                fmt("%+.0f KiB", static_cast<double>(l2.rssGrowthKb)).c_str());
    std::printf(
        "  %-36s %22s %22s %9s\n", "bulletin loader, one line (1000 read)",
        (fmt("%.0f MB: ", static_cast<double>(r1.bytes) / MB) + fmt("%.3f ms", r1.ms)).c_str(),
        (fmt("%.0f MB: ", static_cast<double>(r2.bytes) / MB) + fmt("%.3f ms", r2.ms)).c_str(),
        fmt("%.2fx", r2.ms / r1.ms).c_str());
    std::printf(
        "  %-36s %22s %22s %9s\n", "printFile to a FIFO, MB/s",
        (fmt("%.0f ms, ", p1.printMs) + fmt("%.0f MB/s", mbps(p1.bytes, p1.printMs))).c_str(),
        (fmt("%.0f ms, ", p2.printMs) + fmt("%.0f MB/s", mbps(p2.bytes, p2.printMs))).c_str(),
        fmt("%.2fx", p2.printMs / p1.printMs).c_str());
    std::printf("  %-36s %22s %22s %9s\n", "cat FILE > FIFO, MB/s",
                (fmt("%.0f ms, ", p1.catMs) + fmt("%.0f MB/s", mbps(p1.bytes, p1.catMs))).c_str(),
                (fmt("%.0f ms, ", p2.catMs) + fmt("%.0f MB/s", mbps(p2.bytes, p2.catMs))).c_str(),
                fmt("%.2fx", p2.catMs / p1.catMs).c_str());
    std::printf("  %-36s %22s %22s\n", "printFile / cat",
                fmt("%.2fx", p1.printMs / p1.catMs).c_str(),
                fmt("%.2fx", p2.printMs / p2.catMs).c_str());
    std::printf("\nRepaint (headless terminal, bulletin window open)\n");
    for (const PaintFigure& s : {s1, s2})
        std::printf("  %3d x %-3d  paintScreen %7.1f us   key + repaint %7.1f us\n", s.cols, s.rows,
                    s.paintUs, s.eventUs);

    if (!jsonPath.empty()) {
        using bench::Json;
        Json root = Json::object();
        root.set("runs", runs);
        Json& loader = root.set("config_loader", Json::array());
        for (const LoaderFigure& f : {l1, l2}) {
            Json j = Json::object();
            j.set("records", f.records);
            j.set("file_bytes", static_cast<unsigned long>(f.fileBytes));
            j.set("ms", f.ms);
            j.set("rss_growth_kb", f.rssGrowthKb);
            loader.push(std::move(j));
        }
        Json& reader = root.set("bulletin_loader", Json::array());
        for (const ReadFigure& f : {r1, r2}) {
            Json j = Json::object();
            j.set("file_bytes", static_cast<unsigned long>(f.bytes));
            j.set("ms", f.ms);
            j.set("lines", f.lines);
            reader.push(std::move(j));
        }
        Json& print = root.set("printing", Json::array());
        for (const PrintFigure& f : {p1, p2}) {
            Json j = Json::object();
            j.set("file_bytes", static_cast<unsigned long>(f.bytes));
            j.set("print_ms", f.printMs);
            j.set("cat_ms", f.catMs);
            j.set("print_mb_per_s", mbps(f.bytes, f.printMs));
            j.set("cat_mb_per_s", mbps(f.bytes, f.catMs));
            print.push(std::move(j));
        }
        Json& paint = root.set("repaint", Json::array());
        for (const PaintFigure& s : {s1, s2}) {
            Json j = Json::object();
            j.set("cols", s.cols);
            j.set("rows", s.rows);
            j.set("paint_us", s.paintUs);
            j.set("key_and_repaint_us", s.eventUs);
            paint.push(std::move(j));
        }
        std::ofstream out(jsonPath);
        out << root.dump(2) << '\n';
        if (!out)
            die("cannot write " + jsonPath);
    }
    return 0;
}
