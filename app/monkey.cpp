/*
 * Plays the game with random script commands and stops at the first broken rule. act draws an
 * action by weighted chance, give or run hands it to ScriptRun as a parsed Command, and settle
 * reads the trace that command left in captured_, then checks the engine and its settings. What
 * was executed is also kept as text in result_.script, so that a violation can be replayed. A
 * violation, a signal or the spent frame budget ends the loop in play, and runMonkey turns the
 * result into printed lines and an exit status.
 */
#include "app/monkey.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <random>
#include <sstream>
#include <string_view>
#include <variant>

#include "app/inspect.h"
#include "app/interrupt.h"
#include "app/runner.h"
#include "app/script.h"
#include "app/temp_store.h"
#include "platform/input.h"
#include "scenes/scenes.h"

namespace coal::app {

namespace {

// The store's file as another program would find it; empty when it is sound.
std::string quickCheck(const std::filesystem::path& file) {
    // sqlite3_open_v2 can leave a handle behind even when it fails, so db is asked for the message
    // and closed on both paths. It is null when SQLite could not allocate the handle; closing null
    // does nothing.
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        result = std::string("cannot be opened: ") + (db ? sqlite3_errmsg(db) : "out of memory");
    } else {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            // A sound database answers with one row, "ok"; otherwise the first row describes a
            // problem, and only that row is reported. The text belongs to the statement, so it has
            // to be copied into result before the finalize below.
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            if (!t || std::string_view(t) != "ok")
                result = std::string("quick_check: ") + (t ? t : "?");
        } else {
            result = std::string("quick_check could not run: ") + sqlite3_errmsg(db);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

// One play, from launch to result. Members are built in the order they are declared, so scenes_
// and captured_ must stay above run_, whose constructor is given both.
class Monkey {
  public:
    Monkey(const MonkeyOptions& options, std::ostream* trace, const std::filesystem::path& store)
        : options_(options),
          trace_(trace),
          store_(store),
          random_(options.seed),
          scenes_(game::sceneTable()),
          run_(scenes_, runOptions(options), captured_, store) {}

    // Good for one call, since the result is moved out at the end. The loop looks at the
    // violation, the signal and the budget between actions; run also looks at the budget between
    // frames, so a long wait does not overshoot it.
    MonkeyResult play() {
        const auto start = std::chrono::steady_clock::now();
        // A player who has got somewhere already, so that every level gets its share of
        // carelessness; a store the caller gives is played as it stands.
        if (options_.storePath.empty()) give("store LevelUnlocked=" + std::to_string(pick(13)));
        // Comes after the store line, so the unlocked level is set before the game starts.
        // pick(13) gives 0 to 12, the range invariants accepts.
        give("start");
        while (result_.violation.empty() && !result_.interrupted && played() < options_.frames)
            act();
        result_.frames = played();
        result_.wallSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return std::move(result_);
    }

  private:
    // Static because the constructor calls it while the members are still being built. The seed
    // and the frame budget are not passed on: they steer the monkey, not the runner.
    static RunOptions runOptions(const MonkeyOptions& o) {
        RunOptions r;
        r.fps = o.fps;
        r.adsSdkThread = o.adsSdkThread;
        return r;
    }

    uint64_t played() const { return engine() ? engine()->frame() : 0; }
    Engine* engine() const { return const_cast<ScriptRun&>(run_).engine(); }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    // A value from lo to hi in quarters, as a thumb on a screen would give.
    std::string quarter(int lo, int hi) {
        // Counts in whole quarters so that both ends can come up: for -1 to 1, q is -4 + pick(9),
        // that is -4 to 4. A pick of 7 gives q = 3 and the text "0.75".
        const int q = lo * 4 + pick((hi - lo) * 4 + 1);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%g", q / 4.0);
        return buf;
    }

    // One random thing a careless player does.
    void act() {
        // One roll from 0 to 999 against rising limits, so a branch's chance is the gap to the
        // limit before it: 48% presses, 18% waits, 20% walks, 8% looks, 4.5% ad answers, 1.2%
        // network switches and 0.3% relaunches.
        const int roll = pick(1000);
        if (roll < 480) {
            pressSomething();
        } else if (roll < 660) {
            // Lets the game run a little, mostly briefly, sometimes for seconds.
            const int n = pick(4) == 0 ? 30 + pick(300) : 1 + pick(20);
            // One wait in four lasts 30 to 329 frames, up to about 5.5 seconds at 60 fps; the
            // others last 1 to 20.
            run(static_cast<uint64_t>(n));
        } else if (roll < 860) {
            give("walk " + quarter(-1, 1) + " " + quarter(-1, 1));
        } else if (roll < 940) {
            static const char* looks[] = {"look ground",          "look nothing",
                                          "look tag=Truck",       "look tag=Helmet",
                                          "look tag=Jacket",      "look tag=DumperTruck",
                                          "look tag=MinerMachine"};
            give(looks[pick(static_cast<int>(std::size(looks)))]);
        } else if (roll < 985) {
            give(pick(2) ? "ad close" : "ad reward");
        } else if (roll < 997) {
            give(pick(2) ? "offline" : "online");
        } else {
            relaunch();  // about once in 300 things the player does
        }
    }

    // Taps, puts a finger down on or lifts it from any button that can take a finger now: the
    // pedals and the rotor are held that way, and a finger may lift from a button it never
    // pressed.
    void pressSomething() {
        // Needs a running engine; act is reached only after the start command has settled without
        // a violation.
        Engine& e = *engine();
        buttons_.clear();
        // The list holds a separate entry for each gesture a button is bound to, so a button bound
        // to both Down and Up is twice as likely to be drawn as one bound to Tap alone.
        for (SceneObject* o : sceneObjects(e)) {
            if (!o->button || !input::pressable(e, *o)) continue;
            for (input::Gesture g : {input::Gesture::Tap, input::Gesture::Down, input::Gesture::Up})
                if (const Binding& b = input::bindingFor(*o->button, g)) buttons_.push_back(b);
        }
        // With nothing to press, or with a target that no longer exists, one frame runs instead,
        // so that the play still moves towards its frame budget.
        if (buttons_.empty()) return run(1);
        const Binding& b = buttons_[static_cast<size_t>(pick(static_cast<int>(buttons_.size())))];
        Behaviour* target = e.get(b.target);
        if (!target) return run(1);
        // Writes the target by class name and operation, not by id, because the line must still
        // make sense when the script is replayed in another process.
        std::string line = std::string("press ") + target->classInfo().name + "." + b.op->name;
        if (b.hasArg) line += " " + std::to_string(b.arg);
        give(line);
    }

    // The app is killed and launched again; its store must come back sound.
    void relaunch() {
        give("restart");
        if (!result_.violation.empty()) return;
        if (std::string bad = quickCheck(store_); !bad.empty())
            violated("the store file after a relaunch " + bad);
    }

    // Runs `n` frames one at a time, checking after each; the script says how many ran.
    void run(uint64_t n) {
        // A frame is counted before it is settled, so the one that broke a rule is part of the
        // "frames" line written at the end. Ten frames add 10 to commands but one line to the
        // script.
        uint64_t ran = 0;
        // Parsed once and reused for each frame. started is true because the command is meant for
        // a script that has already started.
        static const Command one = [] {
            Command c;
            bool started = true;
            std::string error;
            parseLine("frames 1", 0, started, c, error);
            return c;
        }();
        while (ran < n && played() < options_.frames && result_.violation.empty()) {
            const int status = run_.execute(one);
            ++ran;
            ++result_.commands;
            if (!settle(status)) break;
        }
        if (ran > 0) result_.script.push_back("frames " + std::to_string(ran));
    }

    void give(const std::string& line) {
        Command c;
        std::string error;
        if (!parseLine(line, static_cast<int>(result_.script.size()) + 1, started_, c, error)) {
            violated("the monkey wrote a line the runner does not take: " + line + ": " + error);
            return;
        }
        // Recorded before it is executed: if this command breaks the game, the replay must contain
        // it. A line that fails to parse is neither recorded nor run.
        result_.script.push_back(line);
        ++result_.commands;
        settle(run_.execute(c));
    }

    // After a command: the trace it wrote and the invariants. False when the play ends.
    bool settle(int status) {
        // Takes the text and empties the stream, so the next call sees only what the next command
        // wrote.
        const std::string text = captured_.str();
        captured_.str("");
        size_t at = 0;
        std::string firstFault, lastFail;
        while (at < text.size()) {
            size_t nl = text.find('\n', at);
            if (nl == std::string::npos) nl = text.size();
            const std::string_view line(text.data() + at, nl - at);
            // A trace line is the frame, the kind and the text, so the kind starts after the first
            // space: "120 fault x" leaves "fault x". The first fault is kept as the likely root of
            // later ones, but the last fail line, as the one nearest to the stop.
            const size_t sp = line.find(' ');
            const std::string_view rest = sp == std::string_view::npos ? line : line.substr(sp + 1);
            if (firstFault.empty() && rest.substr(0, 6) == "fault ") firstFault = line;
            if (rest.substr(0, 5) == "fail ") lastFail = line;
            at = nl + 1;
        }
        if (trace_) *trace_ << text << std::flush;
        // The order of these checks decides what is reported. A signal comes first, so that a
        // stopped run does not count as a violation: status 130 is signal 2, SIGINT. A fault line
        // comes before a bad status because it says more about the cause.
        if (status >= 128) {
            result_.interrupted = status - 128;
            return false;
        }
        if (!firstFault.empty()) return violated("a fault line: " + firstFault);
        if (status != 0) return violated("the run stopped: " + lastFail);
        if (std::string bad = invariants(); !bad.empty()) return violated(bad);
        return true;
    }

    std::string invariants() {
        Engine* e = engine();
        if (!e) return {};
        const float scale = e->timeScale();
        if (scale != 0.0f && scale != 1.0f) return "the time scale is " + formatNumber(scale);

        // A missing key counts as 0. That is fine on a new store, but once a higher level has been
        // seen, a key that vanishes is reported below as a fall to 0.
        int32_t unlocked = 0;
        if (SettingsStore* s = e->store()) {
            if (const StoredValue* v = s->find("LevelUnlocked")) {
                const int32_t* i = std::get_if<int32_t>(v);
                if (!i) return "\"LevelUnlocked\" holds " + SettingsStore::format(*v);
                unlocked = *i;
            }
        }
        if (unlocked < 0 || unlocked > 12)
            return "\"LevelUnlocked\" is " + std::to_string(unlocked) + ", outside 0 to 12";
        if (unlocked < unlocked_)
            return "\"LevelUnlocked\" fell from " + std::to_string(unlocked_) + " to " +
                   std::to_string(unlocked);
        // Remembered in the monkey and not in the engine, so progress lost over a relaunch is
        // noticed too.
        unlocked_ = unlocked;

        // The two long-lived behaviours exist once, from the first frame on.
        if (e->frame() == 0) return {};
        int ads = 0, music = 0;
        e->forEachBehaviour([&](Behaviour& b) {
            const std::string_view name = b.classInfo().name;
            ads += name == "AdsNetwork";
            music += name == "BgSoundController";
        });
        if (ads != 1) return std::to_string(ads) + " ad managers (AdsNetwork) exist";
        if (music != 1) return std::to_string(music) + " music players (BgSoundController) exist";
        return {};
    }

    // Keeps the first violation and its frame; later ones may only follow from it. Returns false
    // so that settle can report and end the play in one statement.
    bool violated(const std::string& what) {
        if (result_.violation.empty()) {
            result_.violation = what;
            result_.violationFrame = played();
        }
        return false;
    }

    // A reference, so the caller's options must outlive the monkey.
    const MonkeyOptions& options_;
    std::ostream* trace_;
    std::filesystem::path store_;
    std::mt19937_64 random_;
    std::ostringstream captured_;
    std::vector<SceneDef> scenes_;  // the runner keeps a reference
    ScriptRun run_;
    MonkeyResult result_;
    bool started_ = false;
    int32_t unlocked_ = 0;
    std::vector<Binding> buttons_;
};

}  // namespace

MonkeyResult playMonkey(const MonkeyOptions& options, std::ostream* trace) {
    // Declared before the monkey and therefore destroyed after it: the temporary store must
    // outlast the run that uses it.
    TempStore temp;
    std::filesystem::path store = options.storePath;
    if (store.empty()) {
        std::string why;
        // Without a store no frame is played, and the reason is handed back as a violation, so
        // runMonkey exits with 1.
        if (!temp.make("coalhaul-monkey", why)) {
            MonkeyResult r;
            r.violation = why;
            return r;
        }
        store = temp.file();
    }
    Monkey monkey(options, trace, store);
    return monkey.play();
}

int runMonkey(const MonkeyOptions& options, std::ostream& out) {
    MonkeyResult r = playMonkey(options, options.trace ? &out : nullptr);
    const double fps = r.wallSeconds > 0 ? static_cast<double>(r.frames) / r.wallSeconds : 0;
    char speed[96];
    std::snprintf(speed, sizeof speed, "%.2f s wall, %.0f frames/s", r.wallSeconds, fps);
    // Checked before the violation, so an interrupted play exits with 128 + the signal, 130 for
    // SIGINT, and prints no script.
    if (r.interrupted) {
        out << "monkey: seed " << options.seed << ": interrupted by "
            << interruptName(r.interrupted) << " at frame " << r.frames << "\n";
        return 128 + r.interrupted;
    }
    if (r.violation.empty()) {
        out << "monkey: seed " << options.seed << ": " << r.frames << " frames, " << r.commands
            << " commands, no violation; " << speed << "\n";
        return 0;
    }
    out << "monkey: seed " << options.seed << ": violation at frame " << r.violationFrame << ": "
        << r.violation << "\n";
    out << "monkey: replay it with `coalhaul scenario FILE` on this script:\n";
    // Repeats the violation as a # line, so that the output from here down can be saved as the
    // scenario file.
    out << "# monkey seed " << options.seed << ", violation at frame " << r.violationFrame << ": "
        << r.violation << "\n";
    for (const std::string& line : r.script)
        out << line << "\n";
    out.flush();
    return 1;
}

}  // namespace coal::app
