#include "app/host.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <thread>

#include "platform/ad_layout.h"
#include "platform/engine.h"
#include "platform/player_input.h"
#include "platform/portable.h"
#include "platform/sound_list.h"

namespace coal::app {

namespace {

class SteadyClock final : public HostClock {
  public:
    TimePoint now() override { return std::chrono::steady_clock::now(); }
    void sleepUntil(TimePoint t) override { std::this_thread::sleep_until(t); }
};

// While the game stands still the window is only looked at now and then.
constexpr std::chrono::milliseconds kStillPoll{20};

// The GL driver (Mesa's software rasteriser above all) frees and takes back megabytes every
// frame. With glibc's defaults the heap's top is given back to the system as soon as that much
// is free and asked for again the next frame: tens of brk calls and a thousand page faults a
// frame. Keeping up to this much free at the top, and growing it in steps this large, ends that.
constexpr int kHeapTrimThreshold = 256 << 20;
constexpr int kHeapTopPad = 16 << 20;

void keepTheHeapForDrawing() {
    portable::keepHeapTop(kHeapTrimThreshold, kHeapTopPad);
}

using Steady = std::chrono::steady_clock;
// Set while the program's statics are made, before main: as early as the program itself runs.
const Steady::time_point gProgramStart = Steady::now();

double since(Steady::time_point t) {
    return std::chrono::duration<double>(Steady::now() - t).count();
}

long ms(double seconds) {
    return std::lround(seconds * 1e3);
}

}  // namespace

std::chrono::steady_clock::time_point programStart() {
    return gProgramStart;
}

HostClock& HostClock::steady() {
    static SteadyClock clock;
    return clock;
}

// ---------------------------------------------------------------------------------------------
// The catch-up rule

Pacer::Pacer(double fps, int maxCatchUp)
    : frame_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(1.0 / (fps > 0 ? fps : 60)))),
      maxCatchUp_(maxCatchUp > 0
                      ? maxCatchUp
                      : std::max(1, static_cast<int>(std::lround((fps > 0 ? fps : 60) * 0.1)))) {}

int Pacer::due(TimePoint now) {
    if (!started_) {
        started_ = true;
        next_ = now + frame_;
        return 1;
    }
    if (now < next_) return 0;
    const auto late = (now - next_) / frame_;  // whole frames past the one due at next_
    if (late + 1 > maxCatchUp_) {
        // Too far behind to catch up: the debt is forgiven and the count goes on from now.
        next_ = now + frame_;
        return maxCatchUp_;
    }
    const int n = static_cast<int>(late) + 1;
    next_ += frame_ * n;
    return n;
}

// ---------------------------------------------------------------------------------------------
// The host

std::unique_ptr<Host> Host::open(const Backends& backends, const DisplayRequest& request,
                                 const HostOptions& options, std::ostream& err) {
    if (!backends.display) {
        err << "coalhaul: this build has no window\n";
        return nullptr;
    }
    keepTheHeapForDrawing();
    std::string why;
    const auto windowStart = Steady::now();
    std::unique_ptr<Display> d = backends.display(request, why);
    const double windowTime = since(windowStart);
    if (!d) {
        err << "coalhaul: " << why << '\n';
        return nullptr;
    }
    std::string line = "log video driver: " + std::string(d->driver());
    // Without a chosen driver, SDL quietly draws off screen when it has no display, or none
    // it can reach: say so.
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!std::getenv("SDL_VIDEODRIVER")) {
        if (!display && !wayland)
            line += " (no DISPLAY is set: the window is not shown on any screen)";
        else if (d->driver() == "offscreen" || d->driver() == "dummy")
            line += std::string(" (the display ") + (display ? display : wayland) +
                    " cannot be reached: the window is not shown on any screen; check DISPLAY)";
    }
    err << line << '\n';
    if (!d->warning().empty()) err << "warning " << d->warning() << '\n';
    err.flush();
    if (!options.soundFromTheFirstFrame) {
        auto host = std::make_unique<Host>(std::move(d), backends.sound, options);
        host->startup_.window = windowTime;
        return host;
    }
    const auto soundStart = Steady::now();
    std::unique_ptr<Sound> sound = backends.sound ? backends.sound(options.mute) : nullptr;
    if (sound) sound->waitUntilReady();
    const double soundTime = since(soundStart);
    auto host = std::make_unique<Host>(std::move(d), std::move(sound), options);
    host->startup_.window = windowTime;
    host->startup_.sound = soundTime;
    return host;
}

Host::Host(std::unique_ptr<Display> display, std::unique_ptr<Sound> sound,
           const HostOptions& options)
    : display_(std::move(display)),
      sound_(std::move(sound)),
      options_(options),
      clock_(options.clock ? *options.clock : HostClock::steady()),
      pacer_(options.fps, options.maxCatchUp) {}

Host::Host(std::unique_ptr<Display> display, OpenSound openSound, const HostOptions& options)
    : Host(std::move(display), std::unique_ptr<Sound>(), options) {
    openSound_ = openSound;
}

Host::~Host() {
    // The sound goes before the window it came with.
    sound_.reset();
}

void Host::windowEvent(const DisplayEvent& e) {
    switch (e.kind) {
        case DisplayEvent::FocusLost:
            focused_ = false;
            break;
        case DisplayEvent::FocusGained:
            focused_ = true;
            break;
        case DisplayEvent::Minimized:
            minimised_ = true;
            break;
        case DisplayEvent::Restored:
            minimised_ = false;
            break;
        default:
            return;
    }
    const bool hold = !focused_ || minimised_;
    if (hold != held_ && sound_) sound_->pause(hold);
    held_ = hold;
}

bool Host::poll(Engine& engine, input::PlayerInput* input) {
    if (closed_) return false;
    const bool playing = input && options_.windowInput;
    DisplayEvent ev;
    while (display_->poll(ev)) {
        switch (ev.kind) {
            case DisplayEvent::Quit:
                closed_ = true;
                break;
            case DisplayEvent::Resized:
                if (playing) queue_.push(input::Event::resized(ev.x, ev.y));
                break;
            case DisplayEvent::Input:
                if (playing) queue_.push(ev.input);
                break;
            default:
                windowEvent(ev);
                break;
        }
    }
    if (playing) input->dispatch(engine, queue_);
    return !closed_;
}

void Host::hear(const Engine& engine) {
    if (!sound_) return;
    buildSoundList(engine, sounds_);
    sound_->publish(sounds_);
}

void Host::present(const Engine& engine) {
    if (shown_) {
        hear(engine);
        display_->draw(engine);
        drawnLatest_ = true;
        return;
    }
    // The first frame: drawn before the sound is opened where the sound need not be heard
    // from it, which then hears the same frame.
    const auto t0 = Steady::now();
    hear(engine);
    display_->draw(engine);
    drawnLatest_ = shown_ = true;
    startup_.firstFrame = since(t0);
    startup_.total = since(gProgramStart);
    if (openSound_) {
        const auto soundStart = Steady::now();
        sound_ = openSound_(options_.mute);
        openSound_ = nullptr;
        // Held while the window has no focus or shows nothing.
        if (sound_ && held_) sound_->pause(true);
        hear(engine);
        startup_.sound = since(soundStart);
    }
    if (std::ostream* out = options_.startupReport) {
        const StartupTimes& s = startup_;
        *out << "log first frame shown " << ms(s.total) << " ms after the start (window "
             << ms(s.window) << " ms, game " << ms(s.game) << " ms, the frame " << ms(s.firstFrame)
             << " ms; the sound opened in " << ms(s.sound) << " ms)" << std::endl;
    }
}

void Host::grantDueReward(Engine& engine, input::PlayerInput* input) {
    // A rewarded ad watched to its end earns its reward, told as the player's `ad reward`.
    if (options_.grantDueReward && input && AdLayout::rewardDue(engine.ads()))
        input->handle(engine, input::Event::of(input::Event::AdReward));
}

int Host::beginTurn(Engine& engine, input::PlayerInput& input) {
    if (!poll(engine, &input)) return -1;
    if (standingStill()) {
        // Nothing is on screen: the game stands still, and the clock starts afresh after.
        pacer_.restart();
        return 0;
    }
    const int n = options_.fps > 0 ? pacer_.due(clock_.now()) : 1;
    if (n > 0) drawnLatest_ = false;
    return n;
}

void Host::wait() {
    if (standingStill())
        clock_.sleepUntil(clock_.now() + kStillPoll);
    else if (options_.fps > 0)
        clock_.sleepUntil(pacer_.next());
}

bool Host::frameRan(Engine& engine, input::PlayerInput* input) {
    drawnLatest_ = false;
    if (!poll(engine, input)) return false;
    grantDueReward(engine, input);
    if (skip_ > 0) {
        --skip_;  // catching up: a later frame is drawn in this one's place
        return true;
    }
    present(engine);
    // Minimised, the run waits for the window to come back.
    while (standingStill()) {
        clock_.sleepUntil(clock_.now() + kStillPoll);
        if (!poll(engine, input)) return false;
        pacer_.restart();
    }
    if (options_.fps > 0) {
        int n = pacer_.due(clock_.now());
        if (n == 0) {
            clock_.sleepUntil(pacer_.next());
            n = pacer_.due(clock_.now());
        }
        skip_ = std::max(0, n - 1);
    }
    return true;
}

}  // namespace coal::app
