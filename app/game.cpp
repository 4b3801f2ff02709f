#include "app/game.h"

#include <chrono>
#include <optional>
#include <ostream>

#include "app/quality_keeper.h"
#include "app/reachability.h"
#include "app/recorder.h"
#include "platform/player_input.h"

namespace coal::app {

namespace {

class StreamSink : public TraceSink {
  public:
    explicit StreamSink(std::ostream* out) : out_(out) {}
    void line(uint64_t frame, std::string_view kind, std::string_view text) override {
        if (!out_) return;
        *out_ << frame << ' ' << kind << ' ' << text << '\n';
        out_->flush();
    }

  private:
    std::ostream* out_;
};

// The game's own window: its input plays, minimised it stands still, and a rewarded ad's
// countdown run to its end earns the reward, as the player watching it would.
HostOptions hostOptions(const GameOptions& o, int fps, std::ostream& err) {
    HostOptions h;
    // With the trace, how long the first frame took to come is told too (on standard error,
    // so the trace itself is the same).
    h.startupReport = o.trace ? &err : nullptr;
    h.mute = o.mute;
    h.fps = fps;
    h.windowInput = true;
    h.standStill = true;
    h.grantDueReward = true;
    h.clock = o.clock;
    return h;
}

}  // namespace

struct GameSession::Impl {
    Impl(const GameOptions& options, std::ostream& out, std::ostream& err)
        : sink(options.trace ? &out : nullptr),
          offline(options.offline),
          recorder(err),
          trail(options.sink ? *options.sink : sink, recorder) {}

    // Whether the internet can be reached now: the device says where it knows (a browser),
    // else the machine's interfaces; never with --offline.
    bool reachable() const {
        if (offline) return false;
        if (const Device* d = host->device())
            if (const std::optional<bool> o = d->online()) return *o;
        return reach && reach->online();
    }

    // Before each frame: reachability, then the held keys and sticks.
    void frame() {
        if (reachable() != online) {
            online = !online;
            recorder.onlineChanged(online, engine->frame());
            engine->setOnline(online);
        }
        input.frame(*engine);
        engine->runFrame();
        recorder.frameRan(engine->frame());
    }

    StreamSink sink;
    std::unique_ptr<ReachabilityWatch> reach;
    bool offline = false;
    Recorder recorder;
    FaultTrail trail;
    std::unique_ptr<Host> host;
    std::unique_ptr<Engine> engine;
    input::PlayerInput input;
    QualityKeeper quality;
    bool online = true, finished = false;
};

GameSession::GameSession(const GameOptions& options, const std::vector<SceneDef>& scenes,
                         const Backends& backends, std::ostream& out, std::ostream& err)
    : impl_(std::make_unique<Impl>(options, out, err)) {
    Impl& g = *impl_;
    EngineConfig config;
    // The splash comes first and has no world: the textures are made by the time they are seen.
    DisplayRequest window = options.window;
    window.drawBeforeTextures = true;
    g.host = Host::open(backends, window, hostOptions(options, config.fps, err), err);
    if (!g.host) return;
    // --offline forces it off; otherwise the machine's interfaces say, looked at again as the
    // game runs so that a cable pulled mid-game is noticed.
    if (!options.offline && !(g.host->device() && g.host->device()->online()))
        g.reach = std::make_unique<ReachabilityWatch>();
    if (!options.record.empty()) {
        std::string why;
        if (!g.recorder.open(options.record, why)) {
            err << "coalhaul: " << why << '\n';
            g.host.reset();
            return;
        }
    }
    config.storePath = options.storePath;
    TraceSink* sink = options.sink ? options.sink : &g.sink;
    config.trace = g.recorder.recording() ? static_cast<TraceSink*>(&g.trail) : sink;
    config.online = g.reachable();
    config.device = g.host->device();
    config.screen = g.host->size();
    config.drawn = true;
    config.walkStick = options.walkStick;
    g.online = config.online;
    const auto gameStart = std::chrono::steady_clock::now();
    g.engine = std::make_unique<Engine>(scenes, config);
    LaunchConditions launch;
    if (g.recorder.recording()) launch = launchOf(config, g.host->size());
    g.engine->launch();
    g.quality.start(options.qualityGiven, options.window.quality, g.engine->store(),
                    g.host->display());
    g.host->gameStarted(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - gameStart).count());
    g.input.reset(g.host->size());
    if (g.recorder.recording()) {
        g.recorder.begin(launch, g.engine->frame());
        g.input.setObserver(&g.recorder);
    }
}

GameSession::~GameSession() {
    if (impl_->engine && !impl_->finished) impl_->recorder.finish(impl_->engine->frame());
    // The engine goes before the window whose services it holds.
    impl_->engine.reset();
}

bool GameSession::ok() const {
    return impl_->host != nullptr;
}

bool GameSession::turn() {
    Impl& g = *impl_;
    if (g.finished) return false;
    if (g.host->step(*g.engine, g.input, [&g] { g.frame(); })) {
        g.quality.turn(g.host->display());
        return true;
    }
    g.finished = true;
    g.recorder.finish(g.engine->frame());
    return false;
}

void GameSession::wait() {
    impl_->host->wait();
}

int runGame(const GameOptions& options, const std::vector<SceneDef>& scenes,
            const Backends& backends, std::ostream& out, std::ostream& err) {
    GameSession game(options, scenes, backends, out, err);
    if (!game.ok()) return 2;
    while (game.turn())
        game.wait();
    return 0;
}

}  // namespace coal::app
