#include "window/web_services.h"

#include <emscripten.h>

#include <cstdio>
#include <string>

namespace coal::win::web {

namespace {

bool gOnline = true;
int gBacks = 0;
void (*gReady)() = nullptr;
// Saves of the kept folder: tickets handed out, the one the running save covers, the last saved.
uint64_t gAsked = 0, gSaving = 0, gSaved = 0;
bool gBusy = false;

class WebDevice final : public Device {
  public:
    void openUrl(std::string_view url) override {
        const std::string address(url);
        // A new tab, so the game stays where it was in its own.
        EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, address.c_str());
    }
    void hapticSuccess() override {
        // Phones without a vibrator (and browsers without the call) just do nothing.
        EM_ASM({
            if (navigator.vibrate) navigator.vibrate(40);
        });
    }
};

void startSave() {
    gBusy = true;
    gSaving = gAsked;
    EM_ASM({
        FS.syncfs(
            false, function(err) {
                if (err)
                    console.warn(
                        'warning: the progress of the game could not be saved in this browser (' +
                        err + ')');
                Module._coal_web_saved(err ? 0 : 1);
            });
    });
}

}  // namespace

std::unique_ptr<Device> openDevice() {
    return std::make_unique<WebDevice>();
}

bool online() {
    return gOnline;
}

int takeBacks() {
    const int n = gBacks;
    gBacks = 0;
    return n;
}

void mountKept(void (*ready)()) {
    gReady = ready;
    gOnline =
        EM_ASM_INT({ return (typeof navigator == = 'undefined' || navigator.onLine) ? 1 : 0; });
    EM_ASM(
        {
            var dir = UTF8ToString($0);
            FS.mkdir(dir);
            if (typeof window == = 'undefined') {
                Module._coal_web_ready();
                return;
            }
            window.addEventListener(
                'online', function() { Module._coal_web_online(1); });
            window.addEventListener(
                'offline', function() { Module._coal_web_online(0); });
            // One history entry of the game's own: the back gesture pops it, the game hears a
            // back, and the entry is put back so the next back stays in the game too.
            history.pushState({coalhaul : 1}, "");
            window.addEventListener(
                'popstate', function() {
                    history.pushState({coalhaul : 1}, "");
                    Module._coal_web_back();
                });
            FS.mount(IDBFS, {}, dir);
            FS.syncfs(
                true, function(err) {
                    if (err)
                        console.warn(
                            'warning: what this browser kept of the game cannot be read (' + err +
                            '); starting afresh');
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

}  // namespace coal::win::web

extern "C" {

EMSCRIPTEN_KEEPALIVE void coal_web_online(int on) {
    coal::win::web::gOnline = on != 0;
}

EMSCRIPTEN_KEEPALIVE void coal_web_back() {
    ++coal::win::web::gBacks;
}

EMSCRIPTEN_KEEPALIVE void coal_web_ready() {
    if (coal::win::web::gReady) coal::win::web::gReady();
}

EMSCRIPTEN_KEEPALIVE void coal_web_saved(int ok) {
    using namespace coal::win::web;
    gBusy = false;
    if (ok) gSaved = gSaving;
    // Writes that came while this save ran go in the next one.
    if (gAsked > gSaving) startSave();
}
}
