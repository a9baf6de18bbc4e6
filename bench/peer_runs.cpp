#include "peer_runs.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <sstream>

#include "bench_inputs.h"

namespace bench {

namespace {

struct Press {
    bool changed = false;
    double ms = 0;
    std::size_t bytes = 0;
    std::size_t floor = 0;
};

// Keeps the screen as last seen, so that each key's floor compares it with the next.
class Session {
public:
    Session(e2e::PtyTerminal& t, const Timing& timing) : t_(t), timing_(timing), shown_(snapshot(t)) {}

    Press press(Key k)
    {
        Press p;
        const std::size_t before = t_.output().size();
        const std::string bytes = keys_.bytes(k, t_);
        const Clock::time_point sent = Clock::now();
        t_.send(bytes);
        const Settled s = settle(t_, timing_.firstOutputMs, timing_.quietMs);
        Snapshot now = snapshot(t_);
        p.bytes = t_.output().size() - before;
        p.floor = floorBytes(shown_, now);
        p.changed = p.floor > 0;
        if (s.any)
            p.ms = msBetween(sent, s.last);
        shown_ = std::move(now);
        return p;
    }

    // Waits for every marker, then for the output to go quiet; returns the last chunk's time.
    bool waitScreen(const std::vector<std::string>& markers, int timeoutMs, Clock::time_point& last)
    {
        std::size_t seen = t_.output().size();
        bool any = false;
        const bool found = t_.waitFor(
            [&] {
                if (t_.output().size() != seen) {
                    seen = t_.output().size();
                    last = Clock::now();
                    any = true;
                }
                return std::all_of(markers.begin(), markers.end(),
                                   [&](const std::string& m) { return t_.find(m).has_value(); });
            },
            timeoutMs);
        if (!found)
            return false;
        const Settled s = settle(t_, timing_.quietMs, timing_.quietMs);
        if (s.any)
            last = s.last;
        else if (!any)
            last = Clock::now();  // already complete before the wait began
        return true;
    }

    // The floor of everything since the last snapshot, which becomes the new one.
    std::size_t takeFloor(const Snapshot& from)
    {
        Snapshot now = snapshot(t_);
        std::size_t f = floorBytes(from, now);
        shown_ = std::move(now);
        return f;
    }
    void resync() { shown_ = snapshot(t_); }
    KeyEncoder& keys() { return keys_; }

private:
    e2e::PtyTerminal& t_;
    const Timing& timing_;
    KeyEncoder keys_;
    Snapshot shown_;
};

std::string missing(const e2e::PtyTerminal& t, const std::vector<std::string>& markers)
{
    std::string out;
    for (const std::string& m : markers)
        if (!t.find(m))
            out += (out.empty() ? "\"" : ", \"") + m + "\"";
    return out;
}

}  // namespace

RunResult runPlan(const RunPlan& plan, int cols, int rows, const Timing& timing)
{
    RunResult r;
    r.program = plan.program;
    r.view = plan.view;
    r.cols = cols;
    r.rows = rows;
    try {
        e2e::PtyOptions options;
        options.cols = cols;
        options.rows = rows;
        options.workDir = plan.workDir;
        options.env = plan.env;
        const Clock::time_point start = Clock::now();
        e2e::PtyTerminal t(plan.argv, options);
        Session session(t, timing);

        Clock::time_point last{};
        if (!session.waitScreen(plan.startMarkers, timing.startTimeoutMs, last)) {
            r.error = "the first screen never showed " + missing(t, plan.startMarkers) + ":\n" + t.screen();
            return r;
        }
        r.startMs = msBetween(start, last);
        r.startBytes = t.output().size();
        r.startFloor = session.takeFloor(blankScreen(cols, rows));

        if (plan.openKey) {
            const Snapshot before = snapshot(t);
            const std::size_t bytesBefore = t.output().size();
            const std::string bytes = session.keys().bytes(*plan.openKey, t);
            const Clock::time_point sent = Clock::now();
            t.send(bytes);
            if (!session.waitScreen(plan.openMarkers, timing.startTimeoutMs, last)) {
                r.error = "opening never showed " + missing(t, plan.openMarkers) + ":\n" + t.screen();
                return r;
            }
            r.openMs = msBetween(sent, last);
            r.openBytes = t.output().size() - bytesBefore;
            r.openFloor = session.takeFloor(before);
        }

        for (const KeyGroupPlan& g : plan.groups) {
            for (Key k : g.before)
                session.press(k);
            if (!g.beforeMarker.empty() && !session.waitScreen({g.beforeMarker}, 3000, last)) {
                r.error = "before " + g.name + ": \"" + g.beforeMarker + "\" never showed:\n" + t.screen();
                return r;
            }
            session.resync();
            KeyGroupResult gr;
            gr.name = g.name;
            for (Key k : g.keys) {
                const Press p = session.press(k);
                ++gr.sent;
                gr.bytes += p.bytes;
                gr.floor += p.floor;
                gr.keyBytes.push_back(p.bytes);
                if (p.changed) {
                    ++gr.answered;
                    gr.ms.push_back(p.ms);
                }
            }
            r.groups.push_back(std::move(gr));
        }

        r.peakKb = peakResidentKb(t.pid());
        for (Key k : plan.quit) {
            t.send(session.keys().bytes(k, t));
            t.pump(50);
        }
        std::ostringstream end;
        end << t.waitExit(3000);
        r.exit = end.str();
        r.ok = true;
    } catch (const std::exception& e) {
        r.error = e.what();
    }
    return r;
}

std::vector<RunPlan> standardPlans(const std::string& workDir, const std::string& quillory)
{
    std::vector<Key> pgdn(50, Key::PgDn), down(200, Key::Down), right(100, Key::Right);
    // A list of 20 entries ends after 19 steps: Down that far, then Up back, and so on, so
    // that every key moves the bar.
    std::vector<Key> listKeys;
    for (int i = 0; listKeys.size() < 200; ++i)
        listKeys.push_back((i / (listItems - 1)) % 2 == 0 ? Key::Down : Key::Up);

    auto textGroups = [&](Key top) {
        return std::vector<KeyGroupPlan>{
            {"PgDn", pgdn, {}, ""},
            {"Down", down, {top}, "0001 "},
            {"Right", right, {top}, "0001 "},
        };
    };
    const std::string today = std::string("QUILLORY_TODAY=") + benchToday;

    std::vector<RunPlan> plans;
    plans.push_back(RunPlan{"Quillory", "text", {quillory, textConfig}, {today}, workDir,
                            {textTitle, "F10 About"}, Key::Enter, {"0001 ", "0018 "},
                            textGroups(Key::CtrlPgUp), {Key::AltX}});
    plans.push_back(RunPlan{"less", "text", {"less", bulletinFile}, {"LESSHISTFILE=-"}, workDir,
                            {"0001 ", bulletinFile}, std::nullopt, {}, textGroups(Key::G), {Key::Q}});
    plans.push_back(RunPlan{"dialog", "text", {"dialog", "--textbox", bulletinFile, "20", "78"}, {},
                            workDir, {"0001 ", "EXIT"}, std::nullopt, {}, textGroups(Key::Home),
                            {Key::Esc}});

    plans.push_back(RunPlan{"Quillory", "list", {quillory, listConfig}, {today}, workDir,
                            {listTitle(0), "F10 About"}, std::nullopt, {},
                            {{"Down", listKeys, {}, ""}}, {Key::AltX}});
    std::vector<std::string> menu{"dialog", "--menu", "Select Bulletin", "16", "66", "9"};
    for (int i = 0; i < listItems; ++i) {
        char tag[8];
        std::snprintf(tag, sizeof tag, "%02d", i + 1);
        menu.push_back(tag);
        menu.push_back(listTitle(i));
    }
    plans.push_back(RunPlan{"dialog", "list", menu, {}, workDir, {listTitle(0), "Cancel"},
                            std::nullopt, {}, {{"Down", listKeys, {}, ""}}, {Key::Esc}});
    return plans;
}

}  // namespace bench
