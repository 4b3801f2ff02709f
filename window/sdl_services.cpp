// The desktop's services on SDL: web addresses through SDL_OpenURL (the desktop's browser),
// haptics as a game controller's rumble.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "window/window.h"

namespace coal::win {

namespace {

class SdlDevice final : public Device {
  public:
    ~SdlDevice() override {
        if (pad_) SDL_GameControllerClose(pad_);
        if (padSystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    void openUrl(std::string_view url) override {
        const std::string address(url);
        // SDL hands the address to the desktop (xdg-open) and does not wait for the browser.
        if (SDL_OpenURL(address.c_str()) != 0)
            std::fprintf(stderr,
                         "warning: %s cannot be opened (%s); open it in a browser by hand\n",
                         address.c_str(), SDL_GetError());
    }

    void hapticSuccess() override {
        // A short, light buzz on both motors; a controller that cannot rumble says no, and
        // that is all right.
        if (SDL_GameController* pad = controller())
            SDL_GameControllerRumble(pad, 0x2800, 0x5000, 80);
    }

  private:
    // The first connected game controller, opened when first needed and again after it was
    // unplugged. Opening one that the input side has opened too only counts a reference.
    SDL_GameController* controller() {
        if (pad_ && SDL_GameControllerGetAttached(pad_)) return pad_;
        if (pad_) SDL_GameControllerClose(pad_);
        pad_ = nullptr;
        if (!padSystem_) {
            if (tried_) return nullptr;
            tried_ = true;
            padSystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
            if (!padSystem_) return nullptr;
        }
        for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i)
            if (SDL_IsGameController(i)) pad_ = SDL_GameControllerOpen(i);
        return pad_;
    }

    SDL_GameController* pad_ = nullptr;
    bool padSystem_ = false, tried_ = false;
};

}  // namespace

std::unique_ptr<Device> openDevice() {
    return std::make_unique<SdlDevice>();
}

}  // namespace coal::win
