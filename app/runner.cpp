#include "app/runner.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include "app/host.h"
#include "app/inspect.h"
#include "app/interact.h"
#include "app/interrupt.h"
#include "app/script.h"
#include "app/temp_store.h"
#include "platform/input.h"
#include "platform/layout.h"
#include "platform/player_input.h"

namespace coal::app {

namespace {

// Writes each trace line at once and flushes it, so a watcher sees every event as it happens.
// The engine calls it from the main thread or from the ad network's thread while the main
// thread waits, so the lock only orders, it never contends.
class Sink : public TraceSink {
  public:
    Sink(std::ostream& out, const std::set<std::string, std::less<>>& quiet)
        : out_(out), quiet_(quiet) {}

    void line(uint64_t frame, std::string_view kind, std::string_view text) override {
        std::lock_guard lock(mutex_);
        if (watching_ && !seen_ && (kind == "log" || kind == "warning" || kind == "error") &&
            text.substr(0, watch_.size()) == watch_)
            seen_ = true;
        // The script's own store writes are not the game's.
        if (muteStore_ && kind == "store") return;
        if (quiet_.find(kind) != quiet_.end()) return;
        out_ << frame << ' ' << kind << ' ' << text << '\n';
        out_.flush();
    }

    void watchLog(std::string prefix) {
        std::lock_guard lock(mutex_);
        watch_ = std::move(prefix);
        watching_ = true;
        seen_ = false;
    }
    bool logSeen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    void stopWatching() {
        std::lock_guard lock(mutex_);
        watching_ = false;
    }
    void muteStore(bool on) {
        std::lock_guard lock(mutex_);
        muteStore_ = on;
    }

  private:
    std::ostream& out_;
    const std::set<std::string, std::less<>>& quiet_;
    std::mutex mutex_;
    std::string watch_;
    bool watching_ = false, seen_ = false, muteStore_ = false;
};

class Runner {
  public:
    Runner(const std::vector<SceneDef>& scenes, const RunOptions& options, std::ostream& out)
        : scenes_(scenes), options_(options), sink_(out, options.quiet) {}

    ~Runner() {
        // The engine goes before the sink it writes to.
        engine_.reset();
    }

    void begin(const std::filesystem::path& store) {
        config_.fps = options_.fps;
        config_.ads.sdkThread = options_.adsSdkThread;
        config_.storePath = store;
        config_.trace = &sink_;
        config_.drawn = options_.host != nullptr;
    }

    // One command: 0 to go on, 1 when it ended the run with a `fail` line, 128 + the signal
    // when the run was interrupted.
    int perform(const Command& c) {
        bool ok;
        try {
            ok = execute(c);
        } catch (const ConfigFault& f) {
            // Faults are caught where operations are dispatched; one that gets here came
            // from outside any operation, and the run cannot be trusted after it.
            ok = fail(c, std::string("the engine stopped: ") + f.what());
        } catch (const std::exception& e) {
            ok = fail(c, std::string("the engine stopped: ") + e.what());
        }
        if (!ok) return 1;
        if (const int sig = interruptSignal()) {
            say("fail", c.text + ": interrupted by " + interruptName(sig) + "; the run stops here");
            return 128 + sig;
        }
        if (closed_) {
            // Closing the window asks the run to stop, as a terminal that hangs up does.
            say("fail", c.text + ": the window was closed; the run stops here");
            return kWindowClosedStatus;
        }
        return 0;
    }

    int run(std::string_view script, const std::filesystem::path& store) {
        begin(store);
        ScriptLines lines(script);
        Command c;
        while (lines.next(c))
            if (const int status = perform(c)) return status;
        return 0;
    }

    Engine* engine() { return engine_.get(); }

  private:
    uint64_t frame() const { return engine_ ? engine_->frame() : config_.firstFrame; }
    void say(std::string_view kind, const std::string& text) { sink_.line(frame(), kind, text); }
    void refuse(const Command& c, const std::string& why) { say("refused", c.text + ": " + why); }
    bool fail(const Command& c, const std::string& why) {
        say("fail", c.text + ": " + why);
        return false;
    }

    // One frame, drawn when there is a window. Drawing only reads the scene, so the trace is
    // the same with and without one. Input due after the frame (a hold's release, a drag's
    // next step) reaches the game before anything else runs.
    void step() {
        input_.frame(*engine_);
        engine_->runFrame();
        due();
        drawn();
    }
    void drawn() {
        if (!options_.host) return;
        // The window's own input plays only where the host's options say (in real time);
        // otherwise the script alone plays.
        if (!options_.host->frameRan(*engine_, &input_)) closed_ = true;
    }
    // Frame loops stop early when the run is interrupted; perform() then says so.
    void frames(uint64_t n) {
        for (uint64_t i = 0; i < n && !stopped(); ++i)
            step();
    }
    // The run is asked to stop: a signal, or the window closed.
    bool stopped() const { return closed_ || interruptSignal(); }
    uint64_t framesFor(double seconds) const {
        return static_cast<uint64_t>(std::llround(seconds * config_.fps));
    }

    void launch() {
        engine_ = std::make_unique<Engine>(scenes_, config_);
        input_.reset(size_);
        scheduled_.clear();
        queue_.clear();
        engine_->launch();
        drawn();
    }

    // -- input ---------------------------------------------------------------------------

    // What a hold, a key or a drag still has to do, frames after its command.
    struct Scheduled {
        input::Event event;  // the release; a drag's pointer, with its start in x, y
        uint64_t from = 0;   // the frame its command ran in
        uint64_t frames = 0;
        int x2 = 0, y2 = 0;  // a drag's end
        bool drag = false;
    };

    void send(const input::Event& e) {
        queue_.push(e);
        input_.dispatch(*engine_, queue_);
    }

    // The lowest pointer id that is neither down nor waiting to be lifted.
    int freePointer() const {
        for (int id = 0; id < input::kMaxPointers; ++id) {
            bool taken = input_.pointerDown(id);
            for (const Scheduled& s : scheduled_)
                taken = taken || (s.event.kind == input::Event::PointerUp && s.event.pointer == id);
            if (!taken) return id;
        }
        return -1;
    }

    static int between(int a, int b, uint64_t k, uint64_t n) {
        return a + static_cast<int>(std::lround(static_cast<double>(b - a) *
                                                static_cast<double>(k) / static_cast<double>(n)));
    }

    // Sends what is due after the frame that just ran, in the order the commands came.
    void due() {
        if (scheduled_.empty()) return;
        const uint64_t now = engine_->frame();
        size_t keep = 0;
        for (size_t i = 0; i < scheduled_.size(); ++i) {
            Scheduled s = scheduled_[i];
            const uint64_t k = now - s.from;
            if (s.drag) {
                const input::Event& p = s.event;
                send(input::Event::pointerAt(input::Event::PointerMove, p.pointer,
                                             between(p.x, s.x2, k, s.frames),
                                             between(p.y, s.y2, k, s.frames)));
                if (k >= s.frames)
                    send(input::Event::pointerAt(input::Event::PointerUp, p.pointer, s.x2, s.y2));
            } else if (k >= s.frames) {
                send(s.event);
            }
            if (k < s.frames) scheduled_[keep++] = s;
        }
        scheduled_.resize(keep);
    }

    bool inject(const Command& c) {
        using input::Event;
        switch (c.cmd) {
            case Cmd::Tap:
            case Cmd::Hold:
            case Cmd::Drag: {
                const int id = freePointer();
                if (id < 0)
                    return fail(c, "every pointer is down already: lift one before another");
                send(Event::pointerAt(Event::PointerDown, id, c.x, c.y));
                const uint64_t n = c.cmd == Cmd::Tap ? 0 : framesFor(c.seconds);
                Scheduled s;
                s.from = engine_->frame();
                s.frames = n;
                if (c.cmd == Cmd::Drag) {
                    s.drag = true;
                    s.event = Event::pointerAt(Event::PointerMove, id, c.x, c.y);
                    s.x2 = c.x2;
                    s.y2 = c.y2;
                    if (n == 0) {
                        send(Event::pointerAt(Event::PointerMove, id, c.x2, c.y2));
                        send(Event::pointerAt(Event::PointerUp, id, c.x2, c.y2));
                        return true;
                    }
                } else {
                    s.event = Event::pointerAt(Event::PointerUp, id, c.x, c.y);
                    if (n == 0) {
                        send(s.event);
                        return true;
                    }
                }
                scheduled_.push_back(s);
                return true;
            }
            case Cmd::Key: {
                send(c.input);
                Scheduled s;
                s.event = Event::keyed(Event::KeyUp, c.input.key);
                s.from = engine_->frame();
                s.frames = framesFor(c.seconds);
                if (s.frames == 0)
                    send(s.event);
                else
                    scheduled_.push_back(s);
                return true;
            }
            case Cmd::Size:
                size_ = {static_cast<float>(c.x), static_cast<float>(c.y)};
                if (options_.host) options_.host->display().resize(c.x, c.y);
                if (engine_)
                    send(Event::resized(c.x, c.y));
                else
                    config_.screen = size_;  // the screen the game starts on, as a window's
                return true;
            default:
                send(c.input);
                return true;
        }
    }

    bool execute(const Command& c) {
        switch (c.cmd) {
            case Cmd::Store:
            case Cmd::StoreClear:
                return store(c);
            case Cmd::Ads:
                for (const AdsSetting& s : c.ads) {
                    apply(config_.ads, s);
                    if (engine_) apply(engine_->ads().config(), s);
                }
                return true;
            case Cmd::Online:
            case Cmd::Offline:
                config_.online = c.cmd == Cmd::Online;
                if (engine_) engine_->setOnline(config_.online);
                return true;
            case Cmd::TraceActive:
                config_.traceActive = true;
                if (engine_) engine_->setTraceActive(true);
                return true;
            case Cmd::Start:
                launch();
                return true;
            case Cmd::Restart: {
                uint64_t next = engine_->frame() + 1;
                engine_.reset();  // the store closes; nothing stays in memory
                probes_.forget();
                config_.firstFrame = next;
                launch();
                return true;
            }
            case Cmd::Frames:
                frames(c.frames);
                return true;
            case Cmd::Wait:
                frames(framesFor(c.seconds));
                return true;
            case Cmd::Until:
                return until(c);
            case Cmd::Press:
                engine_->beforeInput();
                press(c);
                return true;
            case Cmd::Call: {
                engine_->beforeInput();
                Behaviour* b = liveBehaviour(*engine_, *c.cls);
                if (!b) return fail(c, std::string("no ") + c.cls->name + " in the loaded scenes");
                engine_->call(*b, *c.op, c.arg ? &*c.arg : nullptr);
                return true;
            }
            case Cmd::Enter:
            case Cmd::Collide: {
                Target t = resolve(*engine_, c.path);
                SceneObject* obj = objectOf(t);
                std::string why = !obj                  ? t.missing
                                  : c.cmd == Cmd::Enter ? probes_.enter(*engine_, *obj, c.probe)
                                                        : probes_.collide(*engine_, *obj, c.probe);
                if (!why.empty()) refuse(c, why);
                return true;
            }
            case Cmd::Leave: {
                std::string why = probes_.leave(*engine_, c.probe);
                if (!why.empty()) refuse(c, why);
                return true;
            }
            case Cmd::Look:
                look(c);
                return true;
            case Cmd::AdReward:
                if (!engine_->ads().grantReward())
                    refuse(c, "no rewarded ad that can still grant its reward is on screen");
                return true;
            case Cmd::AdClose:
                if (!engine_->ads().closeFullScreen()) refuse(c, "no full-screen ad is on screen");
                return true;
            case Cmd::Show:
                if ((c.show == ShowWhat::At || c.show == ShowWhat::Render) && !options_.host)
                    return fail(c, "show " + std::string(c.show == ShowWhat::At ? "at" : "render") +
                                       " needs the window: run the scenario with --window");
                say("show", c.target + " = " + show(c));
                return true;
            case Cmd::Screenshot: {
                if (!options_.host)
                    return fail(c, "screenshot needs the window: run the scenario with --window");
                // Catching up in real time may have left the last frame undrawn.
                options_.host->presentLatest(*engine_);
                std::string why;
                if (!options_.host->display().screenshot(c.file, why)) return fail(c, why);
                return true;
            }
            case Cmd::Set: {
                std::string why;
                if (!writeField(*engine_, c.path, c.value, why)) return fail(c, why);
                return true;
            }
            case Cmd::Load:
                engine_->requestScene(c.scene);
                return true;
            case Cmd::Walk:
                walk(c);
                return true;
            case Cmd::Tap:
            case Cmd::Hold:
            case Cmd::Key:
            case Cmd::Drag:
            case Cmd::Size:
            case Cmd::Input:
                return inject(c);
        }
        return true;
    }

    // The player on foot: the first active walker. The input holds until changed.
    void walk(const Command& c) {
        for (SceneObject* o : sceneObjects(*engine_)) {
            if (!o->walker || !o->activeInHierarchy()) continue;
            o->walker->walkInput = {c.walk[0], c.walk[1]};
            return;
        }
        refuse(c, "no player is on foot");
    }

    static void apply(ads::Config& config, const AdsSetting& s) {
        switch (s.key) {
            case AdsSetting::Fill:
                config.fill[static_cast<int>(s.kind)] = s.fill;
                break;
            case AdsSetting::Latency:
                config.latency = s.seconds;
                break;
            case AdsSetting::Init:
                config.initLatency = s.seconds;
                break;
            case AdsSetting::Thread:
                config.sdkThread = s.sdkThread;
                break;
        }
    }

    static bool write(SettingsStore& s, const Command& c, std::string& why) {
        if (c.cmd == Cmd::StoreClear) {
            if (!s.clear()) why = "the store could not be cleared (see the warning)";
        } else {
            for (const StoreItem& item : c.store)
                if (!s.set(item.key, item.value)) {
                    why = "the store could not write " + item.key + " (see the warning)";
                    break;
                }
        }
        return why.empty();
    }

    bool store(const Command& c) {
        std::string why;
        if (!engine_) {
            // Before the launch: straight into the file the game will open.
            auto s = SettingsStore::open(
                config_.storePath, [this](std::string_view w) { say("warning", std::string(w)); });
            if (!s || !s->keeps())
                return fail(c, "the store file " + config_.storePath.string() +
                                   " cannot be opened (see the warning)");
            return write(*s, c, why) || fail(c, why);
        }
        SettingsStore* s = engine_->store();
        if (!s) return fail(c, "the game runs without a store (the warning at start-up says why)");
        sink_.muteStore(true);
        bool ok = write(*s, c, why);
        sink_.muteStore(false);
        // A store without a file holds the values for the run, which is all a script asks.
        return ok || !s->keeps() || fail(c, why);
    }

    // Whether the condition holds, and if not, how things stand (for the failure).
    bool holds(const Condition& cond, std::string* state) {
        Engine& e = *engine_;
        switch (cond.kind) {
            case Condition::SceneIndex:
            case Condition::SceneName: {
                bool ok = cond.kind == Condition::SceneIndex ? e.activeSceneIndex() == cond.index
                                                             : e.activeSceneName() == cond.text;
                if (!ok && state)
                    *state = "the scene is " + std::to_string(e.activeSceneIndex()) + " " +
                             quote(e.activeSceneName());
                return ok;
            }
            case Condition::Active:
            case Condition::Inactive: {
                std::string now = objectState(objectOf(resolve(e, cond.path)));
                bool ok = now == (cond.kind == Condition::Active ? "active" : "inactive");
                if (!ok && state) *state = cond.path.text + " is " + now;
                return ok;
            }
            case Condition::TimeScale: {
                bool ok = std::fabs(static_cast<double>(e.timeScale()) - cond.value) < 1e-6;
                if (!ok && state) *state = "the time scale is " + formatNumber(e.timeScale());
                return ok;
            }
            case Condition::Log: {
                bool ok = sink_.logSeen();
                if (!ok && state) *state = "no such line was written";
                return ok;
            }
        }
        return false;
    }

    bool until(const Command& c) {
        if (c.cond.kind == Condition::Log) sink_.watchLog(c.cond.text);
        uint64_t limit = framesFor(c.seconds);
        bool ok = holds(c.cond, nullptr);
        for (uint64_t i = 0; i < limit && !ok; ++i) {
            if (stopped()) {
                sink_.stopWatching();
                return true;
            }
            step();
            ok = holds(c.cond, nullptr);
        }
        std::string state;
        if (!ok) holds(c.cond, &state);
        sink_.stopWatching();
        if (ok) return true;
        return fail(c, "not reached within " + formatNumber(c.seconds) + " s; " + state);
    }

    void press(const Command& c) {
        Behaviour* live = liveBehaviour(*engine_, *c.cls);
        std::string op = std::string(c.cls->name) + "." + c.op->name;
        if (!live) return refuse(c, std::string("no ") + c.cls->name + " in the loaded scenes");
        // The first button bound to the operation that can take the finger gets it; otherwise
        // the first one bound says why none could, or one that could but for its scene being
        // left, which is the reason that matters.
        SceneObject* blocked = nullptr;
        input::Refusal why = input::Refusal::Ready;
        for (SceneObject* o : sceneObjects(*engine_)) {
            if (!o->button) continue;
            for (input::Gesture g :
                 {input::Gesture::Tap, input::Gesture::Down, input::Gesture::Up}) {
                const Binding& b = input::bindingFor(*o->button, g);
                if (!b || b.target != live->id() || b.op != c.op) continue;
                if (c.arg ? !(b.hasArg && b.arg == *c.arg) : b.hasArg) continue;
                const input::Refusal r = input::refusal(*engine_, *o);
                if (r == input::Refusal::Ready) {
                    input::press(*engine_, *o, g);
                    return;
                }
                if (!blocked || (r == input::Refusal::Leaving && why != r)) {
                    blocked = o;
                    why = r;
                }
            }
        }
        std::string with = c.arg ? " with " + std::to_string(*c.arg) : std::string();
        if (!blocked) return refuse(c, "no button is bound to " + op + with);
        const std::string button = "the button " + engine_->nameOf(*blocked);
        switch (why) {
            case input::Refusal::NotInteractable:
                return refuse(c, button + " is not interactable");
            case input::Refusal::Leaving:
                return refuse(c, "the scene is being left: " + button +
                                     " takes no finger until the next scene has loaded");
            default:
                return refuse(c, button + " is not active");
        }
    }

    void look(const Command& c) {
        std::string why;
        switch (c.look) {
            case LookAt::Path: {
                Target t = resolve(*engine_, c.path);
                SceneObject* obj = objectOf(t);
                why = obj ? lookAt(*engine_, *obj, c.path.text) : t.missing;
                break;
            }
            case LookAt::Tag:
                why = lookAtTag(*engine_, c.tag);
                break;
            case LookAt::Ground:
                why = lookAtGround(*engine_);
                break;
            case LookAt::Nothing:
                why = lookAtNothing(*engine_);
                break;
        }
        if (!why.empty()) refuse(c, why);
    }

    std::string show(const Command& c) {
        Engine& e = *engine_;
        switch (c.show) {
            case ShowWhat::Path: {
                Target t = resolve(e, c.path);
                if (t.kind == Target::Rect) return showRect(t);
                return showValue(t);
            }
            case ShowWhat::At: {
                Display& d = options_.host->display();
                layout_.update(e, d.size());
                if (const AdElement* ad = layout_.ads().at(static_cast<float>(c.x) + 0.5f,
                                                           static_cast<float>(c.y) + 0.5f))
                    return AdLayout::name(*ad);
                if (const UiElement* top = layout_.topAt(static_cast<float>(c.x) + 0.5f,
                                                         static_cast<float>(c.y) + 0.5f))
                    return e.nameOf(*top->obj);
                const SceneObject* hit = d.worldAt(e, c.x, c.y);
                return hit ? e.nameOf(*hit) : "nothing";
            }
            case ShowWhat::Render: {
                options_.host->presentLatest(e);
                RenderCounts n = options_.host->display().counts();
                return "draws=" + std::to_string(n.draws) +
                       " instances=" + std::to_string(n.instances) +
                       " triangles=" + std::to_string(n.triangles);
            }
            case ShowWhat::Store: {
                const StoredValue* v = e.store() ? e.store()->find(c.key) : nullptr;
                return v ? SettingsStore::format(*v) : "absent";
            }
            case ShowWhat::TimeScale:
                return formatNumber(e.timeScale());
            case ShowWhat::Scene:
                return std::to_string(e.activeSceneIndex()) + " " + quote(e.activeSceneName());
            case ShowWhat::AudioPause:
                return e.audioPaused() ? "on" : "off";
            case ShowWhat::MultiTouch:
                return e.multiTouch() ? "on" : "off";
        }
        return {};
    }

    // `.rect`: the element's rectangle as laid out now, at the window's size (or --size).
    std::string showRect(const Target& t) {
        layout_.update(*engine_, input_.window());
        const UiElement* el = layout_.find(*t.obj);
        if (!el) return "none";
        PixelRect r = Layout::pixels(*el);
        return objectState(t.obj) + " x=" + std::to_string(r.x) + " y=" + std::to_string(r.y) +
               " w=" + std::to_string(r.w) + " h=" + std::to_string(r.h);
    }

    const std::vector<SceneDef>& scenes_;
    const RunOptions& options_;
    Layout layout_;
    Vec2 size_ = options_.host ? options_.host->size() : options_.size;
    input::PlayerInput input_;
    input::Queue queue_;
    std::vector<Scheduled> scheduled_;
    bool closed_ = false;  // the window has been closed: the run stops
    Sink sink_;
    EngineConfig config_;
    std::unique_ptr<Engine> engine_;
    Probes probes_;
};

}  // namespace

const std::vector<std::string>& traceKinds() {
    static const std::vector<std::string> kinds{
        "log",        "warning",     "error", "fault",   "scene", "store",
        "timescale",  "audio-pause", "sound", "ad",      "url",   "haptic",
        "multitouch", "active",      "show",  "refused", "fail",
    };
    return kinds;
}

int runScenario(std::string_view fileName, std::string_view script,
                const std::vector<SceneDef>& scenes, const RunOptions& options, std::ostream& out) {
    std::ostream& err = options.err ? *options.err : std::cerr;
    std::vector<ScriptError> errors;
    // Checked whole first, so a script with an error runs nothing; then parsed again a line at
    // a time as it runs, so a long one costs its text and no more.
    checkScript(script, options.fps, errors);
    if (!errors.empty()) {
        for (const ScriptError& e : errors)
            err << fileName << ':' << e.line << ": " << e.message << '\n';
        err.flush();
        return 2;
    }
    TempStore temp;
    std::filesystem::path store = options.storePath;
    if (store.empty()) {
        std::string why;
        if (!temp.make("coalhaul-scenario", why)) {
            err << fileName << ": " << why << '\n';
            return 2;
        }
        store = temp.file();
    }
    Runner runner(scenes, options, out);
    return runner.run(script, store);
}

// The runner keeps a reference to its options, so the run keeps its own copy: a caller may
// pass a temporary.
struct ScriptRun::Impl {
    Impl(const std::vector<SceneDef>& scenes, const RunOptions& o, std::ostream& out)
        : options(o), runner(scenes, options, out) {}
    RunOptions options;
    Runner runner;
};

ScriptRun::ScriptRun(const std::vector<SceneDef>& scenes, const RunOptions& options,
                     std::ostream& out, const std::filesystem::path& store)
    : impl_(std::make_unique<Impl>(scenes, options, out)) {
    impl_->runner.begin(store);
}

ScriptRun::~ScriptRun() = default;

int ScriptRun::execute(const Command& c) {
    return impl_->runner.perform(c);
}

Engine* ScriptRun::engine() {
    return impl_->runner.engine();
}

bool readScenario(const std::string& file, std::string& text, std::string& name,
                  std::ostream& err) {
    // Read through poll(), so a FIFO or a pipe whose writer stalls still gives way to Ctrl-C.
    std::string why;
    if (file == "-") {
        name = "<stdin>";
        if (readAll(STDIN_FILENO, text, why)) return true;
        if (!why.empty()) err << name << ": cannot be read: " << why << '\n';
        return false;
    }
    name = file;
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        err << file << ": is a folder, not a scenario file\n";
        return false;
    }
    // Opened without waiting: a FIFO's open would wait for a writer where no signal is seen.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        err << file << ": cannot be read: " << std::strerror(errno) << '\n';
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const bool ok = readAll(fd, text, why);
    ::close(fd);
    if (!ok && !why.empty()) err << file << ": cannot be read: " << why << '\n';
    return ok;
}

}  // namespace coal::app
