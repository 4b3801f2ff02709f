// The device's services: multi-touch, web addresses, haptics. Each is traced; a window's desktop
// carries out the last two (EngineConfig::device).
#include "platform/engine.h"

namespace coal {

void Engine::setMultiTouch(bool on) {
    if (multiTouch_ == on) return;
    multiTouch_ = on;
    trace("multitouch", on ? "on" : "off");
}

void Engine::openUrl(std::string_view url) {
    trace("url", url);
    if (config_.device) config_.device->openUrl(url);
}
void Engine::hapticSuccess() {
    trace("haptic", "success");
    if (config_.device) config_.device->hapticSuccess();
}

}  // namespace coal
