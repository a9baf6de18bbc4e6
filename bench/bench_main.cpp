// quillory_bench: Quillory beside less and dialog in a pseudo-terminal, on one generated
// bulletin. Prints one table of times, bytes and memory with Quillory's ratios to each peer.
//
//   quillory_bench [--json FILE] [--size COLSxROWS]... [--quiet MS] [--only PROGRAM]
//                  [--quillory PATH] [--readers N] [--path margins|plain] [--record DIR] [--no-cpu]
//
// Each table is run on two kinds of terminal (--path keeps one): one that confirms left and
// right margins (xterm's entry; the emulator answers the query), and one whose entry has none
// (tmux-256color), as most terminals in use. --record DIR writes, for each of Quillory's runs,
// every byte it wrote (.bytes) and a hash of the screen after each step (.screens), so that two
// builds can be compared. --no-cpu leaves out the CPU rounds.
//
// --readers N also starts N Quillory readers and N less, each in a pseudo-terminal of its own
// with the bulletin open, and reports their memory together and their CPU time while idle.

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "bench_report.h"
#include "many_readers.h"
#include "peer_runs.h"
#include "platform/executable_search.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: quillory_bench [--json FILE] [--size COLSxROWS]... [--quiet MS] "
                         "[--only PROGRAM] [--quillory PATH] [--readers N] "
                         "[--path margins|plain] [--record DIR] [--no-cpu]\n");
    return 2;
}

struct TerminalPath {
    std::string name;  // as the table shows it
    std::string key;   // as --path names it
    std::string term;  // TERM for every program run
    bool margins;
};

const TerminalPath kPaths[] = {
    {"margins (xterm-256color)", "margins", "xterm-256color", true},
    {"no margins (tmux-256color)", "plain", "tmux-256color", false},
};

bool writeRecord(const std::string& dir, const bench::RunResult& r)
{
    const std::string base = dir + "/" + r.program + "-" + r.view + "-" + std::to_string(r.cols) +
                             "x" + std::to_string(r.rows) + "-" +
                             (r.path.rfind("margins", 0) == 0 ? "margins" : "plain");
    std::ofstream bytes(base + ".bytes", std::ios::binary);
    bytes << r.output;
    std::ofstream screens(base + ".screens");
    for (std::uint64_t h : r.screens)
        screens << std::hex << h << '\n';
    return bytes && screens;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string jsonPath;
    std::string only;
    std::string quillory = QUILLORY_BINARY;
    std::string pathKey, recordDir;
    bool cpu = true;
    int readers = 0;
    std::vector<std::pair<int, int>> sizes;
    bench::Timing timing;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--json" && (v = value())) {
            jsonPath = v;
        } else if (a == "--size" && (v = value())) {
            const char* x = std::strchr(v, 'x');
            int c = 0, r = 0;
            if (!x || !bench::parseInt(std::string(v, x).c_str(), c) ||
                !bench::parseInt(x + 1, r) || c < 20 || r < 10)
                return usage();
            sizes.emplace_back(c, r);
        } else if (a == "--quiet" && (v = value())) {
            if (!bench::parseInt(v, timing.quietMs) || timing.quietMs <= 0)
                return usage();
        } else if (a == "--only" && (v = value())) {
            only = v;
        } else if (a == "--quillory" && (v = value())) {
            quillory = v;
        } else if (a == "--path" && (v = value())) {
            pathKey = v;
            if (pathKey != "margins" && pathKey != "plain")
                return usage();
        } else if (a == "--no-cpu") {
            cpu = false;
        } else if (a == "--record" && (v = value())) {
            recordDir = v;
        } else if (a == "--readers" && (v = value())) {
            if (!bench::parseInt(v, readers) || readers < 0)
                return usage();
        } else {
            return usage();
        }
    }
    if (sizes.empty())
        sizes = {{80, 25}, {200, 60}};

    for (const char* peer : {"less", "dialog"}) {
        if (!platform::executableOnPath(peer))
            std::fprintf(
                stderr,
                "quillory_bench: %s is not installed (tools/bench.sh installs it); its runs will fail\n",
                peer);
    }

    char dirTemplate[] = "/tmp/quillory-bench-XXXXXX";
    if (!::mkdtemp(dirTemplate)) {
        std::perror("quillory_bench: mkdtemp");
        return 1;
    }
    const std::string dir = dirTemplate;
    std::string error;
    if (!bench::writeBenchInputs(dir, error)) {
        std::fprintf(stderr, "quillory_bench: %s\n", error.c_str());
        return 1;
    }

    std::vector<bench::RunResult> results;
    for (const TerminalPath& path : kPaths) {
        if (!pathKey.empty() && path.key != pathKey)
            continue;
        for (auto [cols, rows] : sizes) {
            std::vector<bench::RunPlan> plans = bench::standardPlans(dir, quillory, FLOOR_BINARY);
            for (bench::RunPlan& plan : plans) {
                plan.path = path.name;
                plan.margins = path.margins;
                plan.env.push_back("TERM=" + path.term);
                plan.record = !recordDir.empty() && plan.program == "Quillory";
            }
            const std::size_t first = results.size();
            std::vector<const bench::RunPlan*> ran;
            for (const bench::RunPlan& plan : plans) {
                if (!only.empty() && plan.program != only)
                    continue;
                std::fprintf(stderr, "%s, %dx%d %s (%s)...\n", path.key.c_str(), cols, rows,
                             plan.program.c_str(), plan.view.c_str());
                results.push_back(bench::runPlan(plan, cols, rows, timing));
                ran.push_back(&plan);
                if (plan.record && !writeRecord(recordDir, results.back())) {
                    std::fprintf(stderr, "quillory_bench: cannot write into %s\n",
                                 recordDir.c_str());
                    return 1;
                }
            }
            if (!cpu)
                continue;
            std::fprintf(stderr, "%s, %dx%d CPU rounds...\n", path.key.c_str(), cols, rows);
            std::vector<bench::RunResult*> ranResults;
            for (std::size_t i = first; i < results.size(); ++i)
                ranResults.push_back(&results[i]);
            bench::runCpuPlans(ran, ranResults, cols, rows, timing);
        }
    }
    std::vector<bench::ReadersResult> many;
    if (readers > 0) {
        std::fprintf(stderr, "%d readers each of Quillory and less, idle for 10 s...\n", readers);
        many = bench::runManyReaders(dir, quillory, readers, 10);
    }
    std::filesystem::remove_all(dir);

    bench::printTable(std::cout, results, timing);
    if (!many.empty())
        bench::printReaders(std::cout, many);
    if (!jsonPath.empty()) {
        std::ofstream out(jsonPath);
        out << bench::toJson(results, timing).dump(2) << '\n';
        if (!out) {
            std::fprintf(stderr, "quillory_bench: cannot write %s\n", jsonPath.c_str());
            return 1;
        }
    }
    bool allOk = true;
    for (const bench::RunResult& r : results)
        allOk = allOk && r.ok;
    for (const bench::ReadersResult& r : many)
        allOk = allOk && r.ok;
    return allOk ? 0 : 1;
}
