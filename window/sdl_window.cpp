#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <vector>

#include "platform/draw_list.h"
#include "window/renderer.h"
#include "window/sdl_services.h"
#include "window/window.h"

namespace coal::win {

namespace {

// The window's own state as the game sees it; false for the window events it has no use for.
bool windowEvent(const SDL_WindowEvent& w, DisplayEvent& e) {
    switch (w.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            e = {DisplayEvent::Resized, w.data1, w.data2};
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            e = {DisplayEvent::FocusLost, 0, 0};
            return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            e = {DisplayEvent::FocusGained, 0, 0};
            return true;
        // An X window iconified by its window manager is unmapped, which SDL reports as hidden;
        // either way nothing of it is on screen.
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            e = {DisplayEvent::Minimized, 0, 0};
            return true;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            e = {DisplayEvent::Restored, 0, 0};
            return true;
        default:
            return false;
    }
}

class SdlWindow final : public Display {
  public:
    ~SdlWindow() override {
        if (context_) {
            SDL_GL_MakeCurrent(window_, context_);
            renderer_.shutdown();
            SDL_GL_DeleteContext(context_);
        }
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool open(const DisplayRequest& r, std::string& why) {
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
        if (!renderer_.init(es_, why, warning_)) return false;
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
        Vec2 s = size();
        list_.build(engine, s);
        renderer_.draw(list_, static_cast<int>(s.x), static_cast<int>(s.y));
        SDL_GL_SwapWindow(window_);
    }

    bool screenshot(const std::string& file, std::string& why) override {
        int w = 0, h = 0;
        if (!renderer_.readFrame(pixels_, w, h)) {
            why = "no frame has been drawn yet";
            return false;
        }
        if (!stbi_write_png(file.c_str(), w, h, 3, pixels_.data(), w * 3)) {
            why = "the picture cannot be written to " + file;
            return false;
        }
        return true;
    }

    const SceneObject* worldAt(const Engine& engine, int x, int y) override {
        Vec2 s = size();
        list_.build(engine, s);
        uint32_t id = renderer_.pick(list_, static_cast<int>(s.x), static_cast<int>(s.y), x, y);
        return list_.picked(id);
    }

    RenderCounts counts() const override { return renderer_.counts(); }

    bool poll(DisplayEvent& e) override {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            switch (ev.type) {
                case SDL_QUIT:
                    e = {DisplayEvent::Quit, 0, 0};
                    return true;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                    if (ev.button.button != SDL_BUTTON_LEFT) break;
                    e = {ev.type == SDL_MOUSEBUTTONDOWN ? DisplayEvent::Press
                                                        : DisplayEvent::Release,
                         ev.button.x, ev.button.y};
                    return true;
                case SDL_WINDOWEVENT:
                    if (windowEvent(ev.window, e)) return true;
                    break;
                default:
                    break;
            }
        }
        return false;
    }

    Device* device() override {
        if (!device_) device_ = openDevice();
        return device_.get();
    }
    Sound* sound(bool mute) override {
        if (!sound_) sound_ = openSound(mute);
        return sound_.get();
    }

  private:
    std::unique_ptr<Device> device_;
    std::unique_ptr<Sound> sound_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool es_ = false;
    std::string driver_, warning_;
    Renderer renderer_;
    DrawList list_;
    std::vector<uint8_t> pixels_;
};

}  // namespace

std::unique_ptr<Display> openWindow(const DisplayRequest& request, std::string& why) {
    auto w = std::make_unique<SdlWindow>();
    if (!w->open(request, why)) return nullptr;
    return w;
}

}  // namespace coal::win
