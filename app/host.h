// One host for every windowed run: the game itself, `scenario --window` and `play --window`.
//
// The host owns the window (the Display), the sound, the window's own state (focus, minimised,
// closed) and the real-time clock, and offers three things around the game's frames: poll (the
// window's events), minimised, and present (the sound hears the frame, the window draws it).
// Where the runs differ, an option of HostOptions says so, so each difference is written once.
//
// Two ways to drive it:
// - The host runs the frames (the game; the web build's main loop): step() is one turn. It
//   never blocks, so the web build calls it once a browser frame; the desktop loop is
//   `while (host.step(...)) host.wait();`.
// - Someone else runs the frames (a script's commands, the bot's loop): frameRan() after each
//   one. It paces in real time itself, so it is for desktop loops only.
//
// Real time: when drawing falls behind the clock, a drawn frame covers several game frames (at
// most HostOptions::maxCatchUp), so game time keeps pace with the clock and the window draws
// fewer frames. The game frames are the same ones either way, so the trace is the same as
// headless; only which of them are drawn changes.
#pragma once

#include <chrono>
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/device.h"
#include "platform/display.h"

namespace coal {
class Engine;
namespace input {
class PlayerInput;
}
}  // namespace coal

namespace coal::app {

// Opens the window's sound: muted, no audio device is opened and no clip is made. Without a
// device the sound says so once and goes on silent; null only in a build without sound.
using OpenSound = std::unique_ptr<Sound> (*)(bool mute);

// What a windowed run is made of, each opened by the build that has it (null: this build has
// none; a run without a window then says so).
struct Backends {
    OpenDisplay display = nullptr;
    OpenSound sound = nullptr;
    // Whether a window can be had at all (its module loads), asked by a run that can go on
    // without one; false with the reason. Null: it can.
    bool (*available)(std::string& why) = nullptr;
};

// The clock the host paces by: the machine's steady clock, or a test's own.
class HostClock {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~HostClock() = default;
    virtual TimePoint now() = 0;
    virtual void sleepUntil(TimePoint t) = 0;
    // The machine's steady clock.
    static HostClock& steady();
};

// The catch-up rule: which game frames are due by the clock. Frame n is due n / fps seconds
// after the first; a call that finds several due (drawing fell behind) runs them all, up to
// `maxCatchUp`; further behind than that the rest is forgiven and the game slows rather than
// rush (a stall, a window dragged about, a machine too slow for the frame rate).
class Pacer {
  public:
    using TimePoint = HostClock::TimePoint;
    // maxCatchUp 0: a tenth of a second of frames (6 at 60 fps), at least 1.
    explicit Pacer(double fps = 60, int maxCatchUp = 0);
    // The frames due at `now` since the last call (counted as run): 0 when the next is not due
    // yet, 1 on time, more when behind, at most maxCatchUp().
    int due(TimePoint now);
    // When the next frame is due (once due() has been called).
    TimePoint next() const { return next_; }
    // After the game stood still (minimised): the count starts afresh at the next due().
    void restart() { started_ = false; }
    int maxCatchUp() const { return maxCatchUp_; }

  private:
    std::chrono::steady_clock::duration frame_;
    int maxCatchUp_;
    bool started_ = false;
    TimePoint next_{};
};

struct HostOptions {
    bool mute = false;
    // Frames a second of real time: the game's frame rate (times `play --speed`). 0: not paced,
    // each frame as soon as the last and every one drawn (a script at its own speed).
    double fps = 0;
    // See Pacer; 0: a tenth of a second of frames.
    int maxCatchUp = 0;
    // The window's own input (mouse, touch, keys, game controller) plays the game. Off: its
    // events are dropped, and only its own state (focus, minimised, closed) is heard.
    bool windowInput = true;
    // Minimised, the game stands still until the window is restored: no frames run. Off: the
    // frames go on and are drawn as ever (a script's run does not wait for the window).
    bool standStill = true;
    // A rewarded ad in the window earns its reward when its countdown ends, told to the game as
    // the player's `ad reward` (so a recording replays it). Off: whoever plays grants it (a
    // script's `ad reward`, the bot).
    bool grantDueReward = false;
    // The sound is heard from the first frame: the window waits for its clips before it draws
    // (a script's run, whose sound should be the same each time). Off: the window draws at once,
    // the sound is opened once the first frame is on screen (its clip makers and its device would
    // hold that frame up) and each clip is heard from when it is made (the game, whose first
    // frame should come soon).
    bool soundFromTheFirstFrame = false;
    HostClock* clock = nullptr;  // null: HostClock::steady()
    // Where the time from the program's start to its first frame on screen is told, in one
    // `log` line with its parts (the game's --trace); null: nowhere.
    std::ostream* startupReport = nullptr;
};

// How the program came to its first frame on screen, in seconds on the main thread: the window
// (SDL, the GL context, the shaders; the letters and textures are baked meanwhile, off this
// thread), the game (the engine made and launched), the first frame drawn and shown, and `total`
// from the program's start (its statics made, after the dynamic loader) to that frame shown.
// `sound` is its opening (the device; the clips are made off this thread), after the first frame
// unless the sound is wanted from the first frame.
struct StartupTimes {
    double window = 0, sound = 0, game = 0, firstFrame = 0, total = 0;
};
// The moment the program started, as the steady clock saw it.
std::chrono::steady_clock::time_point programStart();

class Host {
  public:
    // Opens the window, with the one line that says which video driver SDL chose (on `err`, so
    // the trace on standard output stays the same with and without a window), and the sound. On
    // failure writes the one line that says why and returns null.
    static std::unique_ptr<Host> open(const Backends& backends, const DisplayRequest& request,
                                      const HostOptions& options, std::ostream& err);
    Host(std::unique_ptr<Display> display, std::unique_ptr<Sound> sound,
         const HostOptions& options);
    // The sound opened after the first frame (see soundFromTheFirstFrame).
    Host(std::unique_ptr<Display> display, OpenSound openSound, const HostOptions& options);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    Display& display() { return *display_; }
    Device* device() { return display_->device(); }  // the desktop's services, for the engine
    Vec2 size() const { return display_->size(); }
    const HostOptions& options() const { return options_; }

    // -- around a frame ------------------------------------------------------------------
    // Every event the window has: its input to `input` (with windowInput; null: dropped), a
    // resize as a Resize event so it reaches the game in order with the input around it; its
    // own state (focus, minimised) to the host, which holds the sound while the window has no
    // focus or shows nothing. False once the window has been closed, and from then on.
    bool poll(Engine& engine, input::PlayerInput* input);
    // Minimised with standStill: the game should run no frames now.
    bool standingStill() const { return options_.standStill && minimised_; }
    bool minimised() const { return minimised_; }
    bool focused() const { return focused_; }
    bool closed() const { return closed_; }
    // The frame as the game left it: the sound hears it and the window draws it.
    void present(const Engine& engine);
    // The game tells how long its own start took (the engine made and launched), for the
    // report of the first frame.
    void gameStarted(double seconds) { startup_.game = seconds; }
    const StartupTimes& startup() const { return startup_; }
    // The frame that ran last, drawn if catching up skipped it (before a screenshot).
    void presentLatest(const Engine& engine) {
        if (!drawnLatest_) present(engine);
    }

    // -- a loop the host runs ------------------------------------------------------------
    // One turn: poll; then, unless the game stands still, the frames due by the clock, each
    // run by `frame()` (its input before it, the frame, whatever follows it) and followed by
    // the due reward's grant; then the last of them presented. Never blocks. False once the
    // window has been closed (no frame runs in that turn).
    template <class F>
    bool step(Engine& engine, input::PlayerInput& input, F&& frame) {
        const int n = beginTurn(engine, input);
        if (n < 0) return false;
        for (int i = 0; i < n; ++i) {
            frame();
            grantDueReward(engine, &input);
        }
        if (n > 0) present(engine);
        return true;
    }
    // Between two turns on the desktop: sleeps until the next frame is due (20 ms while the
    // game stands still). The web build leaves the pacing to the browser.
    void wait();

    // -- a loop someone else runs --------------------------------------------------------
    // After each game frame: polls (window input to `input`, see poll), grants a due reward,
    // and presents the frame unless drawing is behind the clock (then a later frame is drawn in
    // its place, at most maxCatchUp frames on); paced, it then sleeps until the next frame is
    // due. Minimised with standStill, it waits here until the window comes back. False once the
    // window has been closed.
    bool frameRan(Engine& engine, input::PlayerInput* input);

  private:
    int beginTurn(Engine& engine, input::PlayerInput& input);
    void grantDueReward(Engine& engine, input::PlayerInput* input);
    void windowEvent(const DisplayEvent& e);
    void hear(const Engine& engine);  // the sound hears the frame

    std::unique_ptr<Display> display_;
    std::unique_ptr<Sound> sound_;
    OpenSound openSound_ = nullptr;  // still to be opened, after the first frame
    HostOptions options_;
    HostClock& clock_;
    Pacer pacer_;
    input::Queue queue_;
    SoundList sounds_;
    bool focused_ = true, minimised_ = false, held_ = false, closed_ = false;
    bool drawnLatest_ = false;
    int skip_ = 0;  // frames still to run undrawn, catching up (frameRan)
    StartupTimes startup_;
    bool shown_ = false;  // a frame has been drawn
};

}  // namespace coal::app
