#include "bench_report.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>

#include "bench_stats.h"

namespace bench {

namespace {

// Null when the program was not run (--only); a run that failed is returned, marked !ok.
const RunResult* findRun(const std::vector<RunResult>& runs, const std::string& path,
                         const std::string& program, const std::string& view, int cols, int rows)
{
    for (const RunResult& r : runs)
        if (r.path == path && r.program == program && r.view == view && r.cols == cols &&
            r.rows == rows)
            return &r;
    return nullptr;
}

// Null means that the run has no keys of that name; the callers turn it into "-" or a negative
// figure.
const KeyGroupResult* findGroup(const RunResult* r, const std::string& name)
{
    if (!r)
        return nullptr;
    for (const KeyGroupResult& g : r->groups)
        if (g.name == name)
            return &g;
    return nullptr;
}

double perKey(std::size_t total, int keys)
{
    // With no keys sent the answer is 0, which avoids a division by zero.
    return keys > 0 ? static_cast<double>(total) / keys : 0;
}

std::string fmt(const char* format, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

std::string ratio(double q, double peer)
{
    // A negative q is the callers' mark for a missing figure, and a peer of 0 or less cannot be
    // divided by.
    if (q < 0 || peer <= 0)
        return "-";
    // Quillory at 3 ms against a peer at 4 ms gives "0.75".
    return fmt("%.2f", q / peer);
}

// One row: a label, a cell for each program, and Quillory's ratio to each peer.
struct Row {
    std::string label;
    // Cells follow the order of the column heads. A row may hold fewer, as the rows for Quillory
    // alone do, and the rest of its line then stays blank.
    std::vector<std::string> cells;
    // One entry fewer than the programs compared, since Quillory has no ratio to itself; empty in
    // the rows for Quillory alone.
    std::vector<std::string> ratios;
};

void printRows(std::ostream& out, const std::string& title, const std::vector<std::string>& heads,
               const std::vector<std::string>& ratioHeads, const std::vector<Row>& rows)
{
    // These widths are minimums: longer text is printed in full and pushes the rest of its row to
    // the right.
    constexpr int labelWidth = 26, cellWidth = 22, ratioWidth = 11;
    char buf[512];
    out << title << '\n';
    std::snprintf(buf, sizeof buf, "  %-*s", labelWidth, "");
    out << buf;
    for (const std::string& h : heads) {
        std::snprintf(buf, sizeof buf, "%*s", cellWidth, h.c_str());
        out << buf;
    }
    for (const std::string& h : ratioHeads) {
        std::snprintf(buf, sizeof buf, "%*s", ratioWidth, h.c_str());
        out << buf;
    }
    out << '\n';
    for (const Row& r : rows) {
        std::snprintf(buf, sizeof buf, "  %-*s", labelWidth, r.label.c_str());
        out << buf;
        for (const std::string& c : r.cells) {
            std::snprintf(buf, sizeof buf, "%*s", cellWidth, c.c_str());
            out << buf;
        }
        for (const std::string& c : r.ratios) {
            std::snprintf(buf, sizeof buf, "%*s", ratioWidth, c.c_str());
            out << buf;
        }
        out << '\n';
    }
}

// The rows comparing Quillory (first) with each peer, for one view and size.
std::vector<Row> compare(std::vector<const RunResult*> tried,
                         const std::vector<std::string>& groups)
{
    std::vector<const RunResult*> runs;  // the runs that gave figures
    for (const RunResult* r : tried)
        runs.push_back(r && r->ok ? r : nullptr);
    std::vector<Row> rows;
    auto addRow = [&](const std::string& label, auto cellOf, auto valueOf) {
        Row row{label, {}, {}};
        for (std::size_t i = 0; i < runs.size(); ++i)
            row.cells.push_back(runs[i] ? cellOf(*runs[i]) : tried[i] ? "failed" : "not run");
        const double q = runs[0] ? valueOf(*runs[0]) : -1;
        for (std::size_t i = 1; i < runs.size(); ++i)
            row.ratios.push_back(runs[i] ? ratio(q, valueOf(*runs[i])) : "-");
        rows.push_back(std::move(row));
    };
    auto bytesCell = [](double bytes, double floor) {
        return fmt("%.0f", bytes) + " / " + fmt("%.0f", floor) + " (" +
               (floor > 0 ? fmt("%.2fx", bytes / floor) : std::string("-")) + ")";
    };

    addRow(
        "start ms", [](const RunResult& r) { return fmt("%.2f", r.startMs); },
        [](const RunResult& r) { return r.startMs; });
    addRow(
        "start bytes / floor",
        [&](const RunResult& r) {
            return bytesCell(static_cast<double>(r.startBytes), static_cast<double>(r.startFloor));
        },
        [](const RunResult& r) { return static_cast<double>(r.startBytes); });
    if (runs[0] && runs[0]->openMs) {
        rows.push_back({"open (Enter) ms", {fmt("%.2f", *runs[0]->openMs)}, {}});
        rows.push_back({"open bytes / floor",
                        {bytesCell(static_cast<double>(runs[0]->openBytes),
                                   static_cast<double>(runs[0]->openFloor))},
                        {}});
    }
    for (const std::string& name : groups) {
        auto timesOf = [name](const RunResult& r) {
            const KeyGroupResult* g = findGroup(&r, name);
            return g ? summarize(g->ms) : Summary{};
        };
        addRow(
            name + " ms median / p95",
            [&](const RunResult& r) {
                Summary t = timesOf(r);
                return t.count ? fmt("%.3f", t.median) + " / " + fmt("%.3f", t.p95)
                               : std::string("-");
            },
            [&](const RunResult& r) {
                Summary t = timesOf(r);
                return t.count ? t.median : -1.0;
            });
        // The ratio column shows both: medians / 95th percentiles.
        for (std::size_t i = 1; i < runs.size(); ++i) {
            if (!runs[0] || !runs[i])
                continue;
            Summary q = timesOf(*runs[0]), p = timesOf(*runs[i]);
            if (q.count && p.count)
                rows.back().ratios[i - 1] = ratio(q.median, p.median) + "/" + ratio(q.p95, p.p95);
        }
        addRow(
            name + " keys changing screen",
            [name](const RunResult& r) {
                const KeyGroupResult* g = findGroup(&r, name);
                return g ? std::to_string(g->answered) + " of " + std::to_string(g->sent)
                         : std::string("-");
            },
            [](const RunResult&) { return -1.0; });
        addRow(
            name + " bytes/key / floor",
            [&](const RunResult& r) {
                const KeyGroupResult* g = findGroup(&r, name);
                return g ? bytesCell(perKey(g->bytes, g->sent), perKey(g->floor, g->sent))
                         : std::string("-");
            },
            [name](const RunResult& r) {
                const KeyGroupResult* g = findGroup(&r, name);
                return g ? perKey(g->bytes, g->sent) : -1.0;
            });
    }
    for (const std::string& name : groups) {
        auto cpuOf = [name](const RunResult& r) -> const CpuResult* {
            for (const CpuResult& c : r.cpu)
                if (c.name == name)
                    return &c;
            return nullptr;
        };
        if (!runs[0] || !cpuOf(*runs[0]))
            continue;
        addRow(
            name + " CPU us/key (" + std::to_string(cpuRounds) + " x 1000)",
            [&](const RunResult& r) {
                const CpuResult* c = cpuOf(r);
                if (!c || c->usPerKey < 0)
                    return std::string("-");
                return fmt("%.1f", c->usPerKey) +
                       (c->unanswered ? " (" + std::to_string(c->unanswered) + " silent)" : "");
            },
            [&](const RunResult& r) {
                const CpuResult* c = cpuOf(r);
                return c ? c->usPerKey : -1.0;
            });
    }
    if (runs[0])
        for (const UpdateResult& u : runs[0]->updates)
            rows.push_back({u.name + " bytes / floor",
                            {bytesCell(static_cast<double>(u.bytes), static_cast<double>(u.floor))},
                            {}});
    addRow(
        "peak RSS KiB",
        [](const RunResult& r) { return fmt("%.0f", static_cast<double>(r.peakKb)); },
        [](const RunResult& r) { return static_cast<double>(r.peakKb); });
    return rows;
}

}  // namespace

void printTable(std::ostream& out, const std::vector<RunResult>& runs, const Timing& timing)
{
    for (const RunResult& r : runs)
        if (!r.ok)
            out << "FAILED: " << r.program << " (" << r.view << ", " << r.path << ", " << r.cols
                << "x" << r.rows << "): " << r.error << "\n\n";

    // Each terminal's tables in the order run, a size at a time.
    std::vector<std::tuple<std::string, int, int>> tables;
    for (const RunResult& r : runs)
        if (std::find(tables.begin(), tables.end(), std::make_tuple(r.path, r.cols, r.rows)) ==
            tables.end())
            tables.emplace_back(r.path, r.cols, r.rows);

    out << "Times from sending to the last output byte before " << timing.quietMs
        << " ms of quiet; bytes are what the program wrote, beside the floor (the UTF-8 bytes of "
           "the cells that changed, where one scroll of rows, between margins if the terminal has them, may move cells first). Ratios are Quillory / peer (below 1: Quillory less); for key times, of the medians / of the 95th percentiles.\n\n";
    for (const auto& [path, cols, rows] : tables) {
        const std::string size = std::to_string(cols) + " x " + std::to_string(rows) + ", " + path;
        printRows(out, "Bulletin text, " + size, {"Quillory", "less", "dialog --textbox", "floor"},
                  {"Q/less", "Q/dialog", "Q/floor"},
                  compare({findRun(runs, path, "Quillory", "text", cols, rows),
                           findRun(runs, path, "less", "text", cols, rows),
                           findRun(runs, path, "dialog", "text", cols, rows),
                           findRun(runs, path, "floor", "text", cols, rows)},
                          {"PgDn", "Down", "Right"}));
        out << '\n';
        printRows(out, "Bulletin list, " + size, {"Quillory", "dialog --menu"}, {"Q/dialog"},
                  compare({findRun(runs, path, "Quillory", "list", cols, rows),
                           findRun(runs, path, "dialog", "list", cols, rows)},
                          {"Down", "first letter"}));
        out << '\n';
    }
}

Json toJson(const std::vector<RunResult>& runs, const Timing& timing)
{
    Json root = Json::object();
    root.set("quiet_ms", timing.quietMs);
    root.set("first_output_ms", timing.firstOutputMs);
    Json& list = root.set("runs", Json::array());
    for (const RunResult& r : runs) {
        Json j = Json::object();
        j.set("program", r.program);
        j.set("view", r.view);
        j.set("path", r.path);
        j.set("cols", r.cols);
        j.set("rows", r.rows);
        j.set("ok", r.ok);
        if (!r.ok) {
            j.set("error", r.error);
            list.push(std::move(j));
            continue;
        }
        j.set("start_ms", r.startMs);
        j.set("start_bytes", static_cast<unsigned long>(r.startBytes));
        j.set("start_floor", static_cast<unsigned long>(r.startFloor));
        if (r.openMs) {
            j.set("open_ms", *r.openMs);
            j.set("open_bytes", static_cast<unsigned long>(r.openBytes));
            j.set("open_floor", static_cast<unsigned long>(r.openFloor));
        }
        Json& groups = j.set("keys", Json::array());
        for (const KeyGroupResult& g : r.groups) {
            Summary s = summarize(g.ms);
            Json k = Json::object();
            k.set("key", g.name);
            k.set("sent", g.sent);
            k.set("changed_screen", g.answered);
            k.set("median_ms", s.median);
            k.set("p95_ms", s.p95);
            k.set("mean_ms", s.mean);
            k.set("max_ms", s.max);
            k.set("bytes", static_cast<unsigned long>(g.bytes));
            k.set("floor", static_cast<unsigned long>(g.floor));
            k.set("bytes_per_key", perKey(g.bytes, g.sent));
            k.set("floor_per_key", perKey(g.floor, g.sent));
            Json& each = k.set("key_bytes", Json::array());
            for (std::size_t b : g.keyBytes)
                each.push(static_cast<unsigned long>(b));
            groups.push(std::move(k));
        }
        Json& updates = j.set("updates", Json::array());
        for (const UpdateResult& u : r.updates) {
            Json k = Json::object();
            k.set("update", u.name);
            k.set("bytes", static_cast<unsigned long>(u.bytes));
            k.set("floor", static_cast<unsigned long>(u.floor));
            updates.push(std::move(k));
        }
        Json& cpu = j.set("cpu", Json::array());
        for (const CpuResult& c : r.cpu) {
            Json k = Json::object();
            k.set("key", c.name);
            k.set("keys", c.keys);
            k.set("silent", c.unanswered);
            k.set("us_per_key", c.usPerKey);
            Json& rounds = k.set("rounds_us_per_key", Json::array());
            for (double us : c.roundUsPerKey)
                rounds.push(us);
            cpu.push(std::move(k));
        }
        j.set("peak_rss_kb", r.peakKb);
        j.set("exit", r.exit);
        list.push(std::move(j));
    }
    return root;
}

}  // namespace bench
