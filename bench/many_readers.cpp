#include "many_readers.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>

#include "bench_inputs.h"
#include "pty_terminal.h"
#include "terminal_probe.h"

namespace bench {

namespace {

struct Memory {
    // privateKb is a running sum, so memoryOf() needs a freshly made Memory.
    double pss = 0, privateKb = 0, rss = 0;
};

// The process's totals from /proc/PID/smaps_rollup, in KiB.
bool memoryOf(pid_t pid, Memory& m)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    bool any = false;
    std::string line;
    while (std::getline(in, line)) {
        // "Name:   1234 kB"
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        char* end = nullptr;
        const double kb = std::strtod(line.c_str() + colon + 1, &end);
        if (end == line.c_str() + colon + 1)
            continue;
        const std::string f = line.substr(0, colon);
        if (f == "Pss")
            m.pss = kb, any = true;
        else if (f == "Rss")
            m.rss = kb;
        else if (f == "Private_Clean" || f == "Private_Dirty")
            m.privateKb += kb;
    }
    return any;
}

ReadersResult run(const std::string& program, const std::vector<std::string>& argv,
                  const std::vector<std::string>& env, const std::string& workDir,
                  const std::vector<std::string>& shown, bool openWithEnter, int readers,
                  int idleSeconds)
{
    ReadersResult r;
    r.program = program;
    r.readers = readers;
    r.idleSeconds = idleSeconds;
    // Anything thrown inside becomes r.error with ok left unset. The terminals belong to this
    // block, so they are destroyed on that path too.
    try {
        e2e::PtyOptions options;
        options.workDir = workDir;
        options.env = env;
        std::vector<std::unique_ptr<e2e::PtyTerminal>> terms;
        for (int i = 0; i < readers; ++i) {
            auto t = std::make_unique<e2e::PtyTerminal>(argv, options);
            if (openWithEnter) {
                // The list has to be on the screen before Enter is sent, so that the key meets a
                // program ready for it.
                if (!t->waitFor(textTitle, 10000))
                    throw std::runtime_error("reader " + std::to_string(i) +
                                             " never showed its list");
                t->send("\r");
            }
            // Each of these texts has to appear before the next reader starts, so the measurement
            // begins with the bulletin open in all of them.
            for (const std::string& s : shown)
                if (!t->waitFor(s, 10000))
                    throw std::runtime_error("reader " + std::to_string(i) + " never showed \"" +
                                             s + "\"");
            terms.push_back(std::move(t));
        }
        // Takes in output still waiting from the start, before the first CPU samples.
        for (auto& t : terms)
            t->pump(0);
        std::vector<double> before;
        for (auto& t : terms)
            before.push_back(cpuMicroseconds(t->pid()));
        // Idle: nothing is sent; whatever they write is read, so that no one blocks.
        for (int s = 0; s < idleSeconds * 10; ++s)
            for (auto& t : terms)
                t->pump(s % static_cast<int>(terms.size()) == 0 ? 100 : 0);
        double cpu = 0;
        // Only the difference counts, which leaves out the CPU time spent on starting and drawing.
        for (std::size_t i = 0; i < terms.size(); ++i)
            cpu += cpuMicroseconds(terms[i]->pid()) - before[i];
        for (auto& t : terms) {
            Memory m;
            // The figures are read before the quit keys are sent, as /proc has them only for a
            // living process.
            if (!memoryOf(t->pid(), m))
                throw std::runtime_error("no smaps_rollup for a reader");
            // PSS divides a shared page among the processes that map it, so it can be added up
            // over the group. Private memory and RSS become averages instead: two readers with
            // 3000 and 5000 KiB give 4000.
            r.pssKb += m.pss;
            r.privateKb += m.privateKb / readers;
            r.rssKb += m.rss / readers;
        }
        // From microseconds for the group to milliseconds for one reader: 40000 us over 20 readers
        // make 2 ms.
        r.idleCpuMs = cpu / 1000.0 / readers;
        for (auto& t : terms) {
            // less quits on q; Quillory is sent Escape followed by x.
            t->send(program == "less" ? "q" : "\x1bx");
            t->waitExit(3000);
        }
        r.ok = true;
    } catch (const std::exception& e) {
        r.error = e.what();
    }
    return r;
}

}  // namespace

std::vector<ReadersResult> runManyReaders(const std::string& workDir, const std::string& quillory,
                                          int readers, int idleSeconds)
{
    // Fixes the date Quillory works with, so that the entry's date range does not depend on the
    // day of the run.
    const std::string today = std::string("QUILLORY_TODAY=") + benchToday;
    // The braces evaluate their entries from left to right, so the Quillory group has ended before
    // less starts. Quillory opens on its list and needs Enter, while less is given the bulletin
    // itself; LESSHISTFILE=- keeps less from using a history file.
    return {
        run("Quillory", {quillory, textConfig}, {today}, workDir, {"0001 ", "0018 "}, true, readers,
            idleSeconds),
        run("less", {"less", bulletinFile}, {"LESSHISTFILE=-"}, workDir, {"0001 ", bulletinFile},
            false, readers, idleSeconds),
    };
}

void printReaders(std::ostream& out, const std::vector<ReadersResult>& results)
{
    char buf[256];
    for (const ReadersResult& r : results) {
        // A failed group may hold partial sums, so only its error is printed.
        if (!r.ok) {
            out << "FAILED: " << r.readers << " " << r.program << " readers: " << r.error << '\n';
            continue;
        }
        std::snprintf(buf, sizeof buf,
                      "%d %-8s readers, 80 x 25, bulletin open: PSS %8.0f KiB in all (%5.0f each), "
                      "private %5.0f KiB, RSS %5.0f KiB each; CPU %.3f ms each over %d idle s\n",
                      r.readers, r.program.c_str(), r.pssKb, r.pssKb / r.readers, r.privateKb,
                      r.rssKb, r.idleCpuMs, r.idleSeconds);
        out << buf;
    }
    // Relies on the order of runManyReaders(), Quillory first and less second, and needs a
    // positive PSS to divide by.
    if (results.size() == 2 && results[0].ok && results[1].ok && results[1].pssKb > 0)
        out << "PSS Quillory / less: " << results[0].pssKb / results[1].pssKb << '\n';
}

}  // namespace bench
