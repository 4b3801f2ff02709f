/*
 * Lets a bot play the levels and reports how far it got. In playGame, each turn of the loop lets
 * the player act, passes its input on when asked to, runs one engine frame, and then reads faults,
 * notes and level progress from that frame. Trace lines reach PlaySink, directly or through a
 * FaultTrail when the play is recorded, and the loop collects the faults from there. The loop ends
 * on a signal, a finished game, enough levels, a closed window or a time limit; runPlay turns the
 * result into an exit status.
 */
#include "app/play.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <mutex>
#include <ostream>

#include "app/interrupt.h"
#include "app/play_bot.h"
#include "app/recorder.h"
#include "app/temp_store.h"
#include "levels/game_manager.h"
#include "scenes/scenes.h"

namespace coal::app {

namespace {

// Counts the faults and, when asked, writes every line. The ad network may call it from its
// own thread while the main thread waits, so the lock only orders.
class PlaySink : public TraceSink {
  public:
    explicit PlaySink(std::ostream* out) : out_(out) {}

    // The total counts each fault, but at most 20 texts wait to be taken. The limit is per
    // collection, not per play: with 25 faults in one frame, 25 are counted and 20 are shown, and
    // the next frame can bring 20 more.
    void line(uint64_t frame, std::string_view kind, std::string_view text) override {
        std::lock_guard lock(mutex_);
        if (kind == "fault") {
            ++faults_;
            if (firstFaults_.size() < 20) {
                firstFaults_.push_back(std::to_string(frame) + " " + std::string(text));
                untaken_.store(true, std::memory_order_release);
            }
        }
        // Flushed a line at a time, so a killed play's trace holds every line up to its end.
        if (out_) *out_ << frame << ' ' << kind << ' ' << text << '\n' << std::flush;
    }

    uint64_t faults() {
        std::lock_guard lock(mutex_);
        return faults_;
    }
    // Faults not yet handed out, oldest first. Asked every frame, and most frames have none:
    // the flag says so without taking the lock.
    std::vector<std::string> takeFaults() {
        // A flag read as false just before a fault arrives loses nothing, since the fault stays in
        // the list for the next call.
        if (!untaken_.load(std::memory_order_acquire)) return {};
        std::lock_guard lock(mutex_);
        std::vector<std::string> out = std::move(firstFaults_);
        // A moved-from vector has no promised content, so it is cleared before it is used again.
        // The flag is reset while the lock is held; otherwise a fault added in between could be
        // left in the list with the flag down.
        firstFaults_.clear();
        untaken_.store(false, std::memory_order_relaxed);
        return out;
    }

  private:
    std::ostream* out_;
    std::mutex mutex_;
    uint64_t faults_ = 0;
    std::vector<std::string> firstFaults_;
    std::atomic<bool> untaken_{false};  // firstFaults_ holds some
};

std::string fixed(double v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

}  // namespace

// Failures come back in result.stuck, whether from the setup, the loop or an exception of the
// engine. trace and report may each be null, and then nothing is written to them.
PlayResult playGame(const PlayOptions& options, std::ostream* trace, std::ostream* report) {
    PlayResult result;
    const auto wallStart = std::chrono::steady_clock::now();
    auto wall = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    };

    // Stands outside the try block so that the temporary store outlives the engine that has it
    // open.
    TempStore temp;
    std::filesystem::path store = options.storePath;
    if (store.empty()) {
        std::string why;
        if (!temp.make("coalhaul-play", why)) {
            result.stuck = why;
            if (report) *report << "coalhaul play: " << why << '\n';
            return result;
        }
        store = temp.file();
    }

    // The progress line rewrites itself with terminal control codes, so Auto turns it on only when
    // the report goes to standard output and that is a terminal. It stays off without a report,
    // which lets later code use report wherever progress is set.
    bool progress = false;
    if (report) {
        if (options.progress == PlayOptions::Progress::On)
            progress = true;
        else if (options.progress == PlayOptions::Progress::Auto)
            progress = report == &std::cout && ::isatty(STDOUT_FILENO);
    }

    PlaySink sink(trace);
    Recorder recorder(options.log ? *options.log : std::cerr);
    FaultTrail trail(sink, recorder);
    // A recording is made of player input, so without options.input the record path is ignored. A
    // file that cannot be opened ends the play before the engine starts.
    if (options.input && !options.record.empty()) {
        std::string why;
        if (!recorder.open(options.record, why)) {
            result.stuck = why;
            if (report) *report << "coalhaul play: " << why << '\n';
            return result;
        }
    }
    // Brings the number of levels into 1 to 13: 0 becomes 1, and 20 becomes 13.
    result.wanted = static_cast<size_t>(std::clamp(options.levels, 1, 13));
    EngineConfig config;
    config.fps = options.fps > 0 ? options.fps : 60;
    config.storePath = store;
    // Must come after recorder.open, because recording() decides which sink the engine gets.
    config.trace = recorder.recording() ? static_cast<TraceSink*>(&trail) : &sink;
    config.drawn = static_cast<bool>(options.afterFrame);
    config.walkStick = options.input && options.touch;
    const double fps = config.fps;
    // The limits are kept in frames of game time, so a slow machine does not make a play fail: 300
    // seconds at 60 fps are 18000 frames, however long they take.
    const auto levelLimit = static_cast<uint64_t>(options.levelLimitSeconds * fps);
    const auto frontLimit = static_cast<uint64_t>(options.frontEndLimitSeconds * fps);

    try {
        Engine engine(game::sceneTable(), config);
        LaunchConditions launch;
        if (recorder.recording()) launch = launchOf(config, options.window);
        engine.launch();
        input::PlayerInput input;
        input::Queue queue;
        input.reset(options.window);
        if (recorder.recording()) {
            recorder.begin(launch, engine.frame());
            // Set after begin, so the recorder has its launch conditions and first frame before it
            // is told of any input.
            input.setObserver(&recorder);
        }
        // Both kinds of hands are built, but the player is given only one. They are declared
        // before the player, which uses them until it is destroyed.
        bot::DirectHands direct(engine);
        bot::InputHands through(engine, input, queue, options.touch);
        bot::Hands& hands = options.input ? static_cast<bot::Hands&>(through) : direct;
        bot::Player player(engine, options, hands);

        BehaviourId levelDirector;  // the director of the level scene being played
        int level = -1;
        double levelStartGame = 0;
        // milestone is the frame in which the last level was completed, or 0 before the first; the
        // front-end limit counts from it.
        uint64_t levelStartFrame = 0, milestone = 0;
        bool levelDone = false;
        size_t notesShown = 0;
        bool progressShown = false;
        // Goes back to the start of the line and erases it, so that a message does not land behind
        // leftover progress text. progressShown is set only when there is a report.
        auto clearProgress = [&] {
            if (progressShown) *report << "\r\033[K";
            progressShown = false;
        };
        auto say = [&](const std::string& line) {
            if (!report) return;
            clearProgress();
            *report << line << '\n';
        };

        for (;;) {
            if (const int sig = interruptSignal()) {
                result.interrupted = sig;
                say(std::string("interrupted by ") + interruptName(sig) + " at frame " +
                    std::to_string(engine.frame()));
                if (trace)
                    sink.line(engine.frame(), "fail",
                              std::string("interrupted by ") + interruptName(sig));
                break;
            }
            // The bot acts before the frame, so its input takes effect in the frame run below. If
            // it has finished, the loop ends without running another one.
            player.act();
            if (player.finished()) {
                result.backAtMenu = true;
                break;
            }
            if (options.input) input.frame(engine);
            engine.runFrame();
            const uint64_t frame = engine.frame();
            if (recorder.recording()) recorder.frameRan(frame);
            if (options.afterFrame && !options.afterFrame(engine)) {
                result.stuck = "the window was closed";
                break;
            }

            for (const std::string& f : sink.takeFaults())
                say("fault at frame " + f);
            auto& notes = player.notes();
            // notesShown is carried from frame to frame, so a note is printed once although the
            // player keeps the whole list.
            for (; notesShown < notes.size(); ++notesShown)
                say("note: " + notes[notesShown]);

            game::GameManager* gm = game::GameManager::instance.get();
            if (game::isLevelScene(engine.activeSceneIndex()) && gm &&
                !(gm->id() == levelDirector)) {
                // A level is recognised by the id of its manager, not by its number, so when the
                // same level is loaded again with a new manager its clock starts afresh.
                levelDirector = gm->id();
                level = game::GameManager::levelNumber;
                levelStartGame = engine.gameTime();
                levelStartFrame = frame;
                levelDone = false;
            }
            const bool inLevel = game::isLevelScene(engine.activeSceneIndex()) && gm && level >= 0;
            // The pop-up marks the level as complete. It stays up for many frames, and levelDone
            // keeps the level from being counted again in them.
            if (inLevel && !levelDone && player.popUpShown()) {
                levelDone = true;
                milestone = frame;
                // Both figures are measured from the level's first seen frame: a start at frame
                // 1000 and a pop-up at frame 2500 give 1500 frames.
                LevelResult r{level, engine.gameTime() - levelStartGame, frame - levelStartFrame};
                result.levels.push_back(r);
                const char* objective = game::levelObjective(level);
                char line[160];
                std::snprintf(line, sizeof line, "level %2d  %-52s %6.1f s game time, %5llu frames",
                              level, objective ? objective : "?", r.gameSeconds,
                              static_cast<unsigned long long>(r.frames));
                say(line);
                if (report) report->flush();
                // With fewer than 13 levels asked for, the play stops at the last pop-up. With all
                // 13 it goes on until the player reports that it has finished, which sets
                // backAtMenu.
                if (result.levels.size() >= result.wanted && result.wanted < 13) break;
            }

            const bool playing = inLevel && !levelDone;
            // One clock with two starting points: within an unfinished level it counts from the
            // level's start, elsewhere from the last completion. Pop-ups, menus and loading thus
            // fall under the front-end limit, not the level's.
            const uint64_t since = playing ? frame - levelStartFrame : frame - milestone;
            if (since > (playing ? levelLimit : frontLimit)) {
                const double limit =
                    playing ? options.levelLimitSeconds : options.frontEndLimitSeconds;
                if (playing) {
                    const char* objective = game::levelObjective(level);
                    result.stuck = "level " + std::to_string(level) + " (" +
                                   (objective ? objective : "?") + ") did not complete within " +
                                   fixed(limit, 0) + " s; the bot was " + player.activity();
                } else {
                    result.stuck =
                        "the game did not reach the next level within " + fixed(limit, 0) +
                        " s in scene " + std::to_string(engine.activeSceneIndex()) + " \"" +
                        engine.activeSceneName() + "\"; the bot was " + player.activity();
                }
                say("stuck: " + result.stuck);
                // In the trace, where the play ends and why.
                if (trace) sink.line(frame, "fail", result.stuck);
                break;
            }

            // Often enough to watch, seldom enough to cost nothing: about 40 times a second.
            if (progress && frame % 2048 == 0) {
                clearProgress();
                *report << "  " << (playing ? "level " + std::to_string(level) + ": " : "")
                        << player.activity() << "  [" << fixed(engine.gameTime(), 0) << " s game, "
                        << fixed(wall(), 1) << " s wall]" << std::flush;
                progressShown = true;
            }
        }
        clearProgress();
        // The totals are read here because the engine and the player end with this block. An
        // exception skips these lines, and the result then keeps the completed levels but not the
        // frame and time totals.
        recorder.finish(engine.frame());
        result.frames = engine.frame();
        result.gameSeconds = engine.gameTime();
        result.physicsSeconds = engine.physics().stepSeconds();
        result.notes = player.notes();
    } catch (const std::exception& ex) {
        result.stuck = std::string("the engine stopped: ") + ex.what();
        // say belongs to the try block and is out of reach here, so the report is written
        // directly.
        if (report) *report << "stuck: " << result.stuck << '\n';
    }
    // Read after the engine is destroyed, so faults reported during its teardown are counted too.
    result.faults = sink.faults();
    result.wallSeconds = wall();
    if (trace) trace->flush();

    if (report) {
        // Game seconds per wall second: 3600 s played in 12 s are 300x. A wall time of 0 gives 0
        // instead of a division by zero.
        const double speed = result.wallSeconds > 0 ? result.gameSeconds / result.wallSeconds : 0;
        *report << result.levels.size() << " of 13 levels completed"
                << (result.wanted < 13 ? " (" + std::to_string(result.wanted) + " asked for)"
                                       : std::string())
                << (result.backAtMenu ? ", back in the main menu" : "") << "; game time "
                << fixed(result.gameSeconds, 1) << " s, wall time " << fixed(result.wallSeconds, 2)
                << " s, " << fixed(speed, 0) << "x real time; " << result.faults
                << (result.faults == 1 ? " fault" : " faults") << '\n';
        report->flush();
    }
    return result;
}

// The stream carries either the trace or the report, not both, so that trace output holds nothing
// but trace lines. A signal takes precedence over the outcome in the exit status.
int runPlay(const PlayOptions& options, std::ostream& out) {
    PlayResult r =
        options.trace ? playGame(options, &out, nullptr) : playGame(options, nullptr, &out);
    if (r.interrupted) return 128 + r.interrupted;
    return r.ok() ? 0 : 1;
}

}  // namespace coal::app
