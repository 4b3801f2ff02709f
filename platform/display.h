// The window, as the rest of the program sees it: something that draws the scene after a
// frame, reports what lies at a pixel, saves a picture of the last frame and hands back the
// player's input. The window library implements it; the command line holds a function that
// opens one, so everything else builds and runs without a display.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/device.h"
#include "platform/input_events.h"
#include "platform/math.h"

namespace coal {

class Engine;
class SceneObject;

// The last drawn frame's work.
// How much a window's renderer does for a frame: Low for a slow device, High for the rest;
// Auto chooses from how long its first frames take to draw.
enum class Quality : uint8_t { Auto, Low, High };

struct RenderCounts {
    uint64_t draws = 0, instances = 0, triangles = 0;
    double prepareSeconds = 0;  // the last frame's preparation (its DrawList built)
};

struct DisplayEvent {
    enum Kind : uint8_t {
        Quit,
        Resized,
        Input,
        // The window's own state: the keyboard focus comes and goes; minimised (or hidden), the
        // window shows nothing until it is restored.
        FocusLost,
        FocusGained,
        Minimized,
        Restored,
    } kind = Quit;
    int x = 0, y = 0;    // Resized: the new drawable size in pixels
    input::Event input;  // Input: what the player did, at drawable pixels
};

class Display {
  public:
    virtual ~Display() = default;
    virtual Vec2 size() const = 0;  // the drawable size in pixels
    virtual std::string_view driver() const = 0;
    // What the window could not do but went on without (no font: no texts), or empty.
    virtual std::string_view warning() const = 0;
    // Draws the loaded scenes as they stand (read-only) and shows the frame.
    virtual void draw(const Engine& engine) = 0;
    // Writes the last drawn frame as a PNG at the window's size.
    virtual bool screenshot(const std::string& file, std::string& why) = 0;
    // The world object drawn at window pixel (x, y) as the scene stands now, or null.
    virtual const SceneObject* worldAt(const Engine& engine, int x, int y) = 0;
    virtual RenderCounts counts() const = 0;
    // What it draws at now (Low or High), and a change of it (Auto chooses again).
    virtual Quality quality() const { return Quality::Low; }
    virtual void setQuality(Quality) {}
    // Auto still timing its first frames (quality() may yet change by itself).
    virtual bool choosingQuality() const { return false; }
    // The next input or window event since the last call; false when there is none.
    virtual bool poll(DisplayEvent& event) = 0;
    // The desktop's services that come with the window (browser, rumble), or null.
    virtual Device* device() { return nullptr; }
    // Asks for a new drawable size (a script replaying a resize); the window reports the
    // size it got with a Resized event.
    virtual void resize(int width, int height) = 0;
};

struct DisplayRequest {
    int width = 1280, height = 720;
    bool fullscreen = false;
    Quality quality = Quality::Auto;
    std::string title = "Coalhaul";
    // The first frames are drawn before the world's textures are made (plain surfaces until
    // then), so the window shows sooner. Off: it waits for them, and every run draws the same.
    bool drawBeforeTextures = false;
};

// Opens a window, or says in one line why it cannot (then returns null).
using OpenDisplay = std::unique_ptr<Display> (*)(const DisplayRequest& request, std::string& why);

// What the window module offers the program through its one entry, `coalhaul_window_entry`
// (app/window_module.h): the window, and the sound that comes with it.
struct WindowEntry {
    OpenDisplay display = nullptr;
    std::unique_ptr<Sound> (*sound)(bool mute) = nullptr;
};

}  // namespace coal
