#include "window/web_services.h"

#include <emscripten.h>

#include <memory>
#include <string>

#include "window/window.h"

namespace coal::win {

namespace {

bool gOnline = true;
void (*gReady)() = nullptr;
// Saves of the kept folder: tickets handed out, the last one the running save covers, the last
// one saved.
uint64_t gAsked = 0, gSaving = 0, gSaved = 0;
bool gBusy = false;

class WebDevice final : public Device {
  public:
    WebDevice() {
        gOnline = EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0;
        EM_ASM({
            window.addEventListener(
                'online', function() { Module._coal_web_online(1); });
            window.addEventListener(
                'offline', function() { Module._coal_web_online(0); });
        });
    }
    void openUrl(std::string_view url) override {
        const std::string address(url);
        // A new tab, so the game stays where it was in its own.
        EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, address.c_str());
    }
    void hapticSuccess() override {
        // Phones without a vibrator (and browsers without the call) just do nothing.
        EM_ASM({
            if (navigator.vibrate) navigator.vibrate(40);
        });
    }
    std::optional<bool> online() const override { return gOnline; }
};

void startSave() {
    gBusy = true;
    gSaving = gAsked;
    EM_ASM({
        FS.syncfs(
            false, function(err) {
                if (err)
                    console.warn("warning: the game's progress cannot be saved in this browser (" +
                                 err + "); it holds until the page is closed");
                Module._coal_web_saved(err ? 0 : 1);
            });
    });
}

}  // namespace

std::unique_ptr<Device> openDevice() {
    return std::make_unique<WebDevice>();
}

namespace web {

void mountKept(void (*ready)()) {
    gReady = ready;
    EM_ASM(
        {
            var dir = UTF8ToString($0);
            FS.mkdir(dir);
            FS.mount(IDBFS, {}, dir);
            FS.syncfs(
                true, function(err) {
                    if (err)
                        console.warn(
                            "warning: what this browser kept of the game cannot be read (" + err +
                            "); starting afresh");
                    Module._coal_web_ready();
                });
        },
        kKeptFolder);
}

uint64_t keep() {
    ++gAsked;
    if (!gBusy) startSave();
    return gAsked;
}

uint64_t kept() {
    return gSaved;
}

}  // namespace web

}  // namespace coal::win

extern "C" {

EMSCRIPTEN_KEEPALIVE void coal_web_online(int on) {
    coal::win::gOnline = on != 0;
}

EMSCRIPTEN_KEEPALIVE void coal_web_ready() {
    if (coal::win::gReady) coal::win::gReady();
}

EMSCRIPTEN_KEEPALIVE void coal_web_saved(int ok) {
    using namespace coal::win;
    gBusy = false;
    if (ok) gSaved = gSaving;
    // Writes that came while this save ran go in the next one.
    if (gAsked > gSaving) startSave();
}
}
