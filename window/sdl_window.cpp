#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <link.h>
#include <stb_image_write.h>
#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/draw_list.h"
#include "platform/engine.h"
#include "platform/portable.h"
#include "window/renderer.h"
#include "window/window.h"

namespace coal::win {

namespace {

// The window's own state as the game sees it; false for the window events it has no use for.
bool windowEvent(const SDL_WindowEvent& w, DisplayEvent& e) {
    switch (w.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            e = {DisplayEvent::FocusLost, 0, 0, {}};
            return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            e = {DisplayEvent::FocusGained, 0, 0, {}};
            return true;
        // An X window iconified by its window manager is unmapped, which SDL reports as hidden;
        // either way nothing of it is on screen.
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            e = {DisplayEvent::Minimized, 0, 0, {}};
            return true;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            e = {DisplayEvent::Restored, 0, 0, {}};
            return true;
        default:
            return false;
    }
}

// The player's input as the game's events: the left mouse button and its drags as pointer 0,
// each touch finger as a pointer of its own (1 and up), the keys of the game's table, and a
// game controller by SDL's game-controller mapping (its Start is Escape). Positions are turned
// into drawable pixels, where the interface is laid out.
class InputTranslator {
  public:
    ~InputTranslator() {
        for (SDL_GameController* c : pads_)
            if (c) SDL_GameControllerClose(c);
        if (padsOn_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    void start() {
        // Without controller support the game still plays with the mouse, touch and keys.
        padsOn_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    }

    bool translate(const SDL_Event& ev, SDL_Window* window, DisplayEvent& out) {
        using input::Event;
        switch (ev.type) {
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Touches arrive as fingers too; their copies as mouse clicks are dropped.
                if (ev.button.button != SDL_BUTTON_LEFT || ev.button.which == SDL_TOUCH_MOUSEID)
                    return false;
                return pointer(
                    out, window,
                    ev.type == SDL_MOUSEBUTTONDOWN ? Event::PointerDown : Event::PointerUp, 0,
                    ev.button.x, ev.button.y);
            case SDL_MOUSEMOTION:
                // Only a drag matters: a pointer that is up reaches nothing.
                if (ev.motion.which == SDL_TOUCH_MOUSEID || !(ev.motion.state & SDL_BUTTON_LMASK))
                    return false;
                return pointer(out, window, Event::PointerMove, 0, ev.motion.x, ev.motion.y);
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                return finger(ev.tfinger, window, out);
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (ev.key.repeat) return false;
                std::optional<input::Key> k = key(ev.key.keysym.sym);
                if (!k) return false;
                return keyed(out, ev.type == SDL_KEYDOWN, *k);
            }
            case SDL_CONTROLLERDEVICEADDED:
                openPad(ev.cdevice.which);
                return false;
            case SDL_CONTROLLERDEVICEREMOVED:
                closePad(ev.cdevice.which);
                return false;
            case SDL_CONTROLLERAXISMOTION:
                return axis(ev.caxis, out);
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (ev.cbutton.button != SDL_CONTROLLER_BUTTON_START) return false;
                return keyed(out, ev.type == SDL_CONTROLLERBUTTONDOWN, input::Key::Escape);
            default:
                return false;
        }
    }

  private:
    static std::optional<input::Key> key(SDL_Keycode k) {
        using input::Key;
        switch (k) {
            case SDLK_w:
                return Key::W;
            case SDLK_a:
                return Key::A;
            case SDLK_s:
                return Key::S;
            case SDLK_d:
                return Key::D;
            case SDLK_UP:
                return Key::Up;
            case SDLK_DOWN:
                return Key::Down;
            case SDLK_LEFT:
                return Key::Left;
            case SDLK_RIGHT:
                return Key::Right;
            case SDLK_LSHIFT:
                return Key::LeftShift;
            case SDLK_RSHIFT:
                return Key::RightShift;
            case SDLK_ESCAPE:
                return Key::Escape;
            case SDLK_c:
                return Key::C;
            default:
                return std::nullopt;
        }
    }

    static bool keyed(DisplayEvent& out, bool down, input::Key k) {
        out = {DisplayEvent::Input, 0, 0,
               input::Event::keyed(down ? input::Event::KeyDown : input::Event::KeyUp, k)};
        return true;
    }

    // Window coordinates to drawable pixels (they differ on a high-density screen).
    static bool pointer(DisplayEvent& out, SDL_Window* window, input::Event::Kind kind, int id,
                        double x, double y) {
        int ww = 1, wh = 1, dw = 1, dh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        const int px = static_cast<int>(std::floor(x * dw / std::max(ww, 1)));
        const int py = static_cast<int>(std::floor(y * dh / std::max(wh, 1)));
        out = {DisplayEvent::Input, 0, 0, input::Event::pointerAt(kind, id, px, py)};
        return true;
    }

    bool finger(const SDL_TouchFingerEvent& f, SDL_Window* window, DisplayEvent& out) {
        using input::Event;
        int slot = -1;
        for (int i = 1; i < input::kMaxPointers; ++i)
            if (fingers_[i].used && fingers_[i].id == f.fingerId) slot = i;
        if (f.type == SDL_FINGERDOWN && slot < 0) {
            for (int i = 1; i < input::kMaxPointers && slot < 0; ++i)
                if (!fingers_[i].used) slot = i;
            if (slot < 0) return false;  // more fingers than the game follows
            fingers_[slot] = {true, f.fingerId};
        }
        if (slot < 0) return false;
        const Event::Kind kind = f.type == SDL_FINGERDOWN ? Event::PointerDown
                                 : f.type == SDL_FINGERUP ? Event::PointerUp
                                                          : Event::PointerMove;
        if (kind == Event::PointerUp) fingers_[slot] = {};
        // Finger positions are fractions of the window.
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        return pointer(out, window, kind, slot, f.x * ww, f.y * wh);
    }

    bool axis(const SDL_ControllerAxisEvent& a, DisplayEvent& out) {
        static const input::Axis axes[] = {
            input::Axis::LeftX,  input::Axis::LeftY,       input::Axis::RightX,
            input::Axis::RightY, input::Axis::LeftTrigger, input::Axis::RightTrigger,
        };
        if (a.axis >= SDL_CONTROLLER_AXIS_MAX) return false;
        const input::Axis which = axes[a.axis];
        const float v = input::axisValue(a.value / 32767.0);
        // The sticks report every tremble; the game hears of a change only.
        float& last = axisNow_[static_cast<size_t>(which)];
        if (v == last) return false;
        last = v;
        out = {DisplayEvent::Input, 0, 0, input::Event::moved(which, v)};
        return true;
    }

    void openPad(int index) {
        if (!padsOn_ || !SDL_IsGameController(index)) return;
        SDL_GameController* c = SDL_GameControllerOpen(index);
        if (!c) return;
        for (SDL_GameController*& slot : pads_)
            if (!slot) {
                slot = c;
                return;
            }
        SDL_GameControllerClose(c);
    }

    void closePad(SDL_JoystickID id) {
        for (SDL_GameController*& slot : pads_)
            if (slot && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(slot)) == id) {
                SDL_GameControllerClose(slot);
                slot = nullptr;
            }
        // A stick held when its controller goes lets go: the game is told each axis is back.
        zeroing_ = true;
    }

  public:
    // What the translator owes the game on its own (the axes of a controller that went).
    bool owed(DisplayEvent& out) {
        if (!zeroing_) return false;
        for (size_t i = 0; i < axisNow_.size(); ++i)
            if (axisNow_[i] != 0) {
                axisNow_[i] = 0;
                out = {DisplayEvent::Input, 0, 0,
                       input::Event::moved(static_cast<input::Axis>(i), 0)};
                return true;
            }
        zeroing_ = false;
        return false;
    }

  private:
    struct Finger {
        bool used = false;
        SDL_FingerID id = 0;
    };
    std::array<Finger, input::kMaxPointers> fingers_{};
    std::array<SDL_GameController*, 4> pads_{};
    std::array<float, input::kAxisCount> axisNow_{};
    bool padsOn_ = false, zeroing_ = false;
};

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer every library loaded by now stays loaded until the process ends: the
// GL driver keeps allocations of its own (tests/lsan.supp names them), and once unloaded with
// the window they would be reported from code that has no name.
void keepLibrariesLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && *info->dlpi_name)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#else
void keepLibrariesLoaded() {}
#endif

// Writes the bytes to the file, whole, or says why not (and leaves no file cut short).
bool writeFile(const std::string& file, const std::vector<unsigned char>& bytes, std::string& why) {
    // Opened without waiting, so a FIFO nobody reads is refused rather than waited on.
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = "the picture cannot be written to " + file + ": " + std::strerror(errno);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int err = portable::writeAll(
        fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0) return true;
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(file.c_str());
    why = "the picture cannot be written to " + file + ": " + std::strerror(err) +
          "; free some disk space or choose another file";
    return false;
}

class SdlWindow final : public Display {
  public:
    ~SdlWindow() override {
        keepLibrariesLoaded();
        if (context_) {
            SDL_GL_MakeCurrent(window_, context_);
            renderer_.shutdown();
            SDL_GL_DeleteContext(context_);
        }
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool open(const DisplayRequest& r, std::string& why) {
        // The letters and textures are baked while SDL and the GL driver start.
        renderer_.startBaking();
        renderer_.drawBeforeTextures(r.drawBeforeTextures);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why = std::string("no window can be opened: ") + SDL_GetError() +
                  " (set DISPLAY, or SDL_VIDEODRIVER=offscreen on a machine without a screen)";
            return false;
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        driver_ = driver ? driver : "unknown";
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (r.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // OpenGL 3.3 core first; OpenGL ES 3.0 runs the same shaders where core is missing.
        for (bool es : {false, true}) {
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                                es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
            window_ = SDL_CreateWindow(r.title.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                       SDL_WINDOWPOS_UNDEFINED, r.width, r.height, flags);
            if (!window_) break;
            context_ = SDL_GL_CreateContext(window_);
            if (context_) {
                es_ = es;
                break;
            }
            SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
        if (!window_ || !context_) {
            why = std::string("no window can be opened with the ") + driver_ +
                  " video driver: " + SDL_GetError();
            return false;
        }
        // The game paces its own frames: swaps never wait for the screen (there is none to
        // wait for under a virtual X server anyway).
        SDL_GL_SetSwapInterval(0);
        if (!renderer_.init(es_, why, warning_, r.quality)) return false;
        input_.start();
        return true;
    }

    Vec2 size() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }
    std::string_view driver() const override { return driver_; }
    std::string_view warning() const override { return warning_; }

    void draw(const Engine& engine) override {
        if (engine.activeSceneIndex() != scene_) {
            scene_ = engine.activeSceneIndex();
            renderer_.newScene();
        }
        Vec2 s = size();
        const auto t0 = std::chrono::steady_clock::now();
        list_.build(engine, s);
        prepareSeconds_ =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        renderer_.draw(list_, static_cast<int>(s.x), static_cast<int>(s.y));
        SDL_GL_SwapWindow(window_);
    }

    bool screenshot(const std::string& file, std::string& why) override {
        int w = 0, h = 0;
        if (!renderer_.readFrame(pixels_, w, h)) {
            why = "no frame has been drawn yet";
            return false;
        }
        // Made in memory and written by hand: stb's own file writing never looks at whether
        // the bytes reached the file, so a full disk would pass for a picture.
        png_.clear();
        auto take = [](void* to, void* bytes, int n) {
            auto* out = static_cast<std::vector<unsigned char>*>(to);
            out->insert(out->end(), static_cast<unsigned char*>(bytes),
                        static_cast<unsigned char*>(bytes) + n);
        };
        if (!stbi_write_png_to_func(take, &png_, w, h, 3, pixels_.data(), w * 3)) {
            why = "the picture of " + std::to_string(w) + "x" + std::to_string(h) +
                  " pixels cannot be encoded";
            return false;
        }
        return writeFile(file, png_, why);
    }

    const SceneObject* worldAt(const Engine& engine, int x, int y) override {
        Vec2 s = size();
        list_.build(engine, s);
        uint32_t id = renderer_.pick(list_, static_cast<int>(s.x), static_cast<int>(s.y), x, y);
        return list_.picked(id);
    }

    RenderCounts counts() const override {
        RenderCounts c = renderer_.counts();
        c.prepareSeconds = prepareSeconds_;
        return c;
    }
    Quality quality() const override { return renderer_.quality(); }
    void setQuality(Quality q) override { renderer_.setQuality(q); }
    bool choosingQuality() const override { return renderer_.choosing(); }

    bool poll(DisplayEvent& e) override {
        SDL_Event ev;
        if (input_.owed(e)) return true;
        while (SDL_PollEvent(&ev)) {
            if (ev.type == SDL_QUIT) {
                e = {};
                return true;
            }
            if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                Vec2 s = size();
                e = {DisplayEvent::Resized, static_cast<int>(s.x), static_cast<int>(s.y), {}};
                return true;
            }
            if (ev.type == SDL_WINDOWEVENT && windowEvent(ev.window, e)) return true;
            if (input_.translate(ev, window_, e) || input_.owed(e)) return true;
        }
        return false;
    }

    Device* device() override {
        if (!device_) device_ = openDevice();
        return device_.get();
    }

    void resize(int width, int height) override {
        // Asked in drawable pixels; the window takes its size in screen units.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        Vec2 s = size();
        const double sx = s.x > 0 ? ww / static_cast<double>(s.x) : 1;
        const double sy = s.y > 0 ? wh / static_cast<double>(s.y) : 1;
        SDL_SetWindowSize(window_, static_cast<int>(std::lround(width * sx)),
                          static_cast<int>(std::lround(height * sy)));
    }

  private:
    std::unique_ptr<Device> device_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool es_ = false;
    std::string driver_, warning_;
    std::vector<unsigned char> png_;  // a screenshot's file, reused
    Renderer renderer_;
    DrawList list_;
    double prepareSeconds_ = 0;
    int scene_ = -1;  // the engine's scene last drawn
    std::vector<uint8_t> pixels_;
    InputTranslator input_;
};

}  // namespace

std::unique_ptr<Display> openWindow(const DisplayRequest& request, std::string& why) {
    auto w = std::make_unique<SdlWindow>();
    if (!w->open(request, why)) return nullptr;
    return w;
}

}  // namespace coal::win
