#include "peer_runs.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <sstream>

#include "bench_inputs.h"

namespace bench {

namespace {

// What one key did. ms stays 0 when settle saw no output, so read it only together with changed.
struct Press {
    bool changed = false;
    double ms = 0;
    std::size_t bytes = 0;
    std::size_t floor = 0;
};

// Keeps the screen as last seen, so that each key's floor compares it with the next.
class Session {
public:
    Session(e2e::PtyTerminal& t, const Timing& timing, bool margins,
            std::vector<std::uint64_t>* screens = nullptr)
        : t_(t), timing_(timing), margins_(margins), screens_(screens), shown_(snapshot(t))
    {}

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
        p.floor = scrollFloorBytes(shown_, now, margins_);
        p.changed = !(now.cells == shown_.cells);
        if (screens_)
            screens_->push_back(screenHash(now));
        if (s.any)
            p.ms = msBetween(sent, s.last);
        shown_ = std::move(now);
        return p;
    }

    // Waits for every marker, then for the output to go quiet; returns the last chunk's time.
    bool waitScreen(const std::vector<std::string>& markers, int timeoutMs, Clock::time_point& last)
    {
        // Output already received is not news. Only growth beyond this size moves `last`, which is
        // how a wait on a screen that was complete from the start can be told apart below.
        std::size_t seen = t_.output().size();
        bool any = false;
        // The condition does two jobs each time it is evaluated: it stamps the time whenever the
        // output has grown, and it looks for the markers. An empty marker list is satisfied at
        // once.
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
        // The markers may appear before the rest of the screen is drawn. If more output follows,
        // its time replaces the one noted above; if none does, the noted one stands.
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
        if (screens_)
            screens_->push_back(screenHash(now));
        shown_ = std::move(now);
        return f;
    }
    void resync() { shown_ = snapshot(t_); }
    KeyEncoder& keys() { return keys_; }

private:
    e2e::PtyTerminal& t_;
    const Timing& timing_;
    const bool margins_;
    std::vector<std::uint64_t>* screens_;
    KeyEncoder keys_;
    Snapshot shown_;
};

// Lists the markers not on screen, quoted and separated by commas, for error texts: with both
// absent, 0001 and EXIT give "0001 ", "EXIT".
std::string missing(const e2e::PtyTerminal& t, const std::vector<std::string>& markers)
{
    std::string out;
    for (const std::string& m : markers)
        if (!t.find(m))
            out += (out.empty() ? "\"" : ", \"") + m + "\"";
    return out;
}

// The pseudo-terminal a plan's program runs in.
e2e::PtyOptions ptyOptions(const RunPlan& plan, int cols, int rows)
{
    e2e::PtyOptions options;
    options.cols = cols;
    options.rows = rows;
    options.workDir = plan.workDir;
    options.env = plan.env;
    return options;
}

}  // namespace

RunResult runPlan(const RunPlan& plan, int cols, int rows, const Timing& timing)
{
    RunResult r;
    r.program = plan.program;
    r.view = plan.view;
    r.path = plan.path;
    r.cols = cols;
    r.rows = rows;
    try {
        const Clock::time_point start = Clock::now();
        e2e::PtyTerminal t(plan.argv, ptyOptions(plan, cols, rows));
        Session session(t, timing, plan.margins, plan.record ? &r.screens : nullptr);

        Clock::time_point last{};
        if (!session.waitScreen(plan.startMarkers, timing.startTimeoutMs, last)) {
            r.error = "the first screen never showed " + missing(t, plan.startMarkers) + ":\n" +
                      t.screen();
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
                r.error =
                    "opening never showed " + missing(t, plan.openMarkers) + ":\n" + t.screen();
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
                r.error = "before " + g.name + ": \"" + g.beforeMarker + "\" never showed:\n" +
                          t.screen();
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

        for (const UpdatePlan& u : plan.updates) {
            const Snapshot before = snapshot(t);
            const std::size_t bytesBefore = t.output().size();
            t.send(session.keys().bytes(u.key, t));
            if (!u.marker.empty() && !session.waitScreen({u.marker}, 3000, last)) {
                // A program without the feature: the rest of the updates would mean nothing.
                r.updates.push_back({u.name + ", never showed \"" + u.marker + "\",", 0, 0});
                break;
            }
            settle(t, timing.firstOutputMs, timing.quietMs);
            r.updates.push_back(
                {u.name, t.output().size() - bytesBefore, session.takeFloor(before)});
        }

        r.peakKb = peakResidentKb(t.pid());
        for (Key k : plan.quit) {
            t.send(session.keys().bytes(k, t));
            t.pump(50);
        }
        if (plan.record)
            r.output = t.output();
        std::ostringstream end;
        end << t.waitExit(3000);
        r.exit = end.str();
        r.ok = true;
    } catch (const std::exception& e) {
        r.error = e.what();
    }
    return r;
}

namespace {

// One program's session for the CPU rounds, opened as runPlan opens it.
struct CpuSession {
    // Session refers to the terminal. The pointer keeps that terminal at one address when the
    // vector of sessions grows, and the order of these two members makes the session go first on
    // destruction.
    std::unique_ptr<e2e::PtyTerminal> t;
    std::unique_ptr<Session> session;
    const RunPlan* plan = nullptr;
    RunResult* result = nullptr;
};

// Only the keys in c.keys fall between the two CPU readings; the keys that set the start and those
// that return to it stay outside.
void runCpuRound(CpuSession& s, const CpuPlan& c, CpuResult& cr)
{
    for (Key k : c.before)
        s.session->press(k);
    const double cpuBefore = cpuMicroseconds(s.t->pid());
    for (Key k : c.keys) {
        // The next key goes once the answer has come and paused briefly: each key is read on
        // its own, as a person types.
        s.t->send(s.session->keys().bytes(k, *s.t));
        // Up to 100 ms for the first output, then 3 ms of quiet, far shorter than press would
        // wait. A key without output in that time adds to unanswered but still counts in the
        // divisor.
        if (!settle(*s.t, 100, 3).any)
            ++cr.unanswered;
    }
    const double cpuAfter = cpuMicroseconds(s.t->pid());
    // The keys above were sent past press, so the remembered screen is out of date.
    s.session->resync();
    for (Key k : c.after)
        s.session->press(k);
    // A round with a negative or falling reading is dropped rather than recorded. Otherwise the
    // difference is spread over the keys: 50000 us over 1000 keys gives 50 us per key.
    if (cpuBefore >= 0 && cpuAfter >= cpuBefore && cr.keys > 0)
        cr.roundUsPerKey.push_back((cpuAfter - cpuBefore) / cr.keys);
}

}  // namespace

void runCpuPlans(const std::vector<const RunPlan*>& plans, std::vector<RunResult*>& results,
                 int cols, int rows, const Timing& timing)
{
    std::vector<CpuSession> sessions;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const RunPlan& plan = *plans[i];
        if (plan.cpu.empty() || !results[i]->ok)
            continue;
        try {
            CpuSession cs;
            cs.t = std::make_unique<e2e::PtyTerminal>(plan.argv, ptyOptions(plan, cols, rows));
            cs.session = std::make_unique<Session>(*cs.t, timing, plan.margins);
            cs.plan = &plan;
            cs.result = results[i];
            Clock::time_point last{};
            bool ready = cs.session->waitScreen(plan.startMarkers, timing.startTimeoutMs, last);
            if (ready && plan.openKey) {
                cs.t->send(cs.session->keys().bytes(*plan.openKey, *cs.t));
                ready = cs.session->waitScreen(plan.openMarkers, timing.startTimeoutMs, last);
            }
            if (!ready) {
                results[i]->error =
                    "the CPU rounds' session never became ready:\n" + cs.t->screen();
                results[i]->ok = false;
                continue;
            }
            cs.session->resync();
            for (const CpuPlan& c : plan.cpu) {
                CpuResult cr;
                cr.name = c.name;
                cr.keys = static_cast<int>(c.keys.size());
                cs.result->cpu.push_back(cr);
            }
            sessions.push_back(std::move(cs));
        } catch (const std::exception& e) {
            results[i]->error = e.what();
            results[i]->ok = false;
        }
    }
    // Round by round, each program in turn: what else the machine runs changes over minutes,
    // and the programs compared should meet the same.
    for (std::size_t p = 0; !sessions.empty() && p < sessions.front().plan->cpu.size(); ++p)
        for (int round = 0; round < cpuRounds; ++round)
            for (CpuSession& s : sessions)
                if (p < s.plan->cpu.size()) {
                    try {
                        runCpuRound(s, s.plan->cpu[p], s.result->cpu[p]);
                    } catch (const std::exception& e) {
                        s.result->error = e.what();
                        s.result->ok = false;
                    }
                }
    for (CpuSession& s : sessions) {
        for (CpuResult& cr : s.result->cpu) {
            if (cr.roundUsPerKey.empty())
                continue;
            std::vector<double> sorted = cr.roundUsPerKey;
            std::sort(sorted.begin(), sorted.end());
            cr.usPerKey = sorted[sorted.size() / 2];
        }
        try {
            for (Key k : s.plan->quit) {
                s.t->send(s.session->keys().bytes(k, *s.t));
                s.t->pump(50);
            }
            s.t->waitExit(3000);
        } catch (const std::exception&) {
            // The figures are taken; a program slow to leave is ended with its terminal.
        }
    }
}

std::vector<RunPlan> standardPlans(const std::string& workDir, const std::string& quillory,
                                   const std::string& floor)
{
    std::vector<Key> pgdn(50, Key::PgDn), down(200, Key::Down), right(100, Key::Right);
    // A list of 20 entries ends after 19 steps: Down that far, then Up back, and so on, so
    // that every key moves the bar.
    std::vector<Key> listKeys;
    // With 20 entries a leg has 19 keys: 0 to 18 go Down, 19 to 37 go Up. The 200 keys make ten
    // full legs and 10 more Down, so the bar does not end where it began.
    for (int i = 0; listKeys.size() < 200; ++i)
        listKeys.push_back((i / (listItems - 1)) % 2 == 0 ? Key::Down : Key::Up);
    // Every title begins with a B: the letter moves the bar to the next one.
    const std::vector<Key> letters(listItems - 1, Key::B);

    // PgDn comes first and needs no return, as the text has just been opened; the two later groups
    // go back with `top` and wait for the first line's number.
    auto textGroups = [&](Key top) {
        return std::vector<KeyGroupPlan>{
            {"PgDn", pgdn, {}, ""},
            {"Down", down, {top}, "0001 "},
            {"Right", right, {top}, "0001 "},
        };
    };
    // 1000 keys each, there and back, so that every key moves the text on every program and
    // size: 15 pages fit the bulletin at 200 x 60, 40 steps right its widest line at 80 x 25.
    // Each plan's rounds start where the first did: the keys that undo a round's last
    // unfinished leg follow it.
    auto cycle = [](const std::string& name, Key there, Key back, int steps, std::vector<Key> top) {
        CpuPlan c{name, {}, std::move(top), {}};
        for (int i = 0; c.keys.size() < 1000; ++i)
            c.keys.push_back((i / steps) % 2 == 0 ? there : back);
        // PgDn with 15 steps: 1000 % 30 is 10, so the round stops 10 pages down and 10 PgUp
        // follow. Right with 40 steps leaves 40, undone by 40 Left. Down with 500 leaves 0 and
        // needs none. Had 20 been left of a cycle of 30, the way back would be 30 - 20 = 10.
        const int left = 1000 % (2 * steps);  // the round ends that far along a cycle
        c.after.assign(static_cast<std::size_t>(left <= steps ? left : 2 * steps - left), back);
        return c;
    };
    auto cpuPlans = [&](std::vector<Key> top) {
        return std::vector<CpuPlan>{
            cycle("Down", Key::Down, Key::Up, 500, top),
            cycle("PgDn", Key::PgDn, Key::PgUp, 15, top),
            cycle("Right", Key::Right, Key::Left, 40, top),
        };
    };
    const std::string today = std::string("QUILLORY_TODAY=") + benchToday;

    std::vector<RunPlan> plans;
    // clang-format off
    RunPlan text{"Quillory", "text", {quillory, textConfig}, {today}, workDir,
                 {textTitle, "F10 About"}, Key::Enter, {"0001 ", "0018 "},
                 textGroups(Key::CtrlPgUp), {Key::AltX}, {}, {}};
    // Order matters: Help is closed before Find opens, the two digits form one search text, Enter
    // starts the search and n repeats it. The last Esc has to bring the list's title back.
    text.updates = {
        {"Help open (F1)", Key::F1, "HELP"},
        {"Help close (Esc)", Key::Esc, ""},
        {"Find open (/)", Key::Slash, "Find"},
        {"Find typing (0)", Key::Digit0, ""},
        {"Find typing (5)", Key::Digit5, ""},
        {"Find go (Enter)", Key::Enter, ""},
        {"Find next (n)", Key::N, ""},
        {"window close (Esc)", Key::Esc, textTitle},
    };
    // The window is open again for the CPU keys.
    text.cpu = cpuPlans({Key::Enter, Key::CtrlPgUp});
    plans.push_back(std::move(text));
    // LESSHISTFILE=- keeps less from reading or writing a history file.
    RunPlan less{"less", "text", {"less", bulletinFile}, {"LESSHISTFILE=-"}, workDir,
                 {"0001 ", bulletinFile}, std::nullopt, {}, textGroups(Key::G), {Key::Q}, {}, {}};
    less.cpu = cpuPlans({Key::G});
    plans.push_back(std::move(less));
    // The box is 20 rows by 78 columns at either terminal size. There are no CPU keys, so
    // runCpuPlans passes this plan over.
    plans.push_back(RunPlan{"dialog", "text", {"dialog", "--textbox", bulletinFile, "20", "78"}, {},
                            workDir, {"0001 ", "EXIT"}, std::nullopt, {}, textGroups(Key::Home),
                            {Key::Esc}, {}, {}});
    if (!floor.empty()) {
        // Its groups have no way back to the top and no marker to wait for.
        RunPlan f{"floor", "text", {floor}, {}, workDir, {"floor ready"}, std::nullopt, {},
                  {{"PgDn", pgdn, {}, ""}, {"Down", down, {}, ""}, {"Right", right, {}, ""}}, {Key::Q}, {}, {}};
        f.cpu = cpuPlans({});
        plans.push_back(std::move(f));
    }

    // No open key: the list itself is what is measured. The letters start from wherever the Down
    // group left the bar.
    RunPlan list{"Quillory", "list", {quillory, listConfig}, {today}, workDir,
                 {listTitle(0), "F10 About"}, std::nullopt, {},
                 {{"Down", listKeys, {}, ""}, {"first letter", letters, {}, ""}}, {Key::AltX}, {}, {}};
    plans.push_back(std::move(list));
    // The three numbers are height, width and menu height; dialog then expects a tag and a text
    // for each entry, which the loop adds in pairs, beginning with 01.
    std::vector<std::string> menu{"dialog", "--menu", "Select Bulletin", "16", "66", "9"};
    for (int i = 0; i < listItems; ++i) {
        char tag[8];
        std::snprintf(tag, sizeof tag, "%02d", i + 1);
        menu.push_back(tag);
        menu.push_back(listTitle(i));
    }
    plans.push_back(RunPlan{"dialog", "list", menu, {}, workDir, {listTitle(0), "Cancel"},
                            std::nullopt, {}, {{"Down", listKeys, {}, ""}}, {Key::Esc}, {}, {}});
    // clang-format on
    return plans;
}

}  // namespace bench
