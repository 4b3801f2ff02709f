#include "platform/engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/clips.h"

namespace coal {

namespace {
const char* onOff(bool b) {
    return b ? "on" : "off";
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Dispatch and faults

void Engine::call(Behaviour& b, const OpInfo& op, const int* arg) {
    dispatch(&b, op.name, [&] {
        if (op.call)
            op.call(&b);
        else if (op.callInt)
            op.callInt(&b, arg ? *arg : 0);
        else if (op.sequence)
            startSequence(b, op.name);
    });
}

Binding Engine::bindingTo(Behaviour& b, std::string_view op) {
    const OpInfo* info = b.classInfo().op(op);
    if (!info)
        throw ConfigFault::format("%s has no operation named %.*s", b.classInfo().name,
                                  static_cast<int>(op.size()), op.data());
    return Binding{b.id(), info, 0, false};
}

Binding Engine::bindingTo(Behaviour& b, std::string_view op, int arg) {
    Binding bind = bindingTo(b, op);
    bind.arg = arg;
    bind.hasArg = true;
    return bind;
}

void Engine::callBinding(const Binding& binding) {
    Behaviour* b = get(binding.target);
    if (!b || !binding.op) return;
    call(*b, *binding.op, binding.hasArg ? &binding.arg : nullptr);
}

void Engine::faultNaming(const ConfigFault& f, char* out, size_t n) const {
    out[0] = 0;
    if (!f.where()) return;
    auto inside = [&](const void* base, size_t size) {
        auto p = static_cast<const char*>(f.where());
        auto b = static_cast<const char*>(base);
        return p >= b && p < b + size;
    };
    auto name = [&](const char* cls, const FieldInfo& fi) {
        if (f.index() >= 0)
            std::snprintf(out, n, "%s.%s[%d] ", cls, fi.name, f.index());
        else
            std::snprintf(out, n, "%s.%s ", cls, fi.name);
    };
    for (const ClassInfo* c : allClasses())
        for (const FieldInfo& fi : c->fields)
            if (fi.isStatic && inside(fi.address(nullptr), fi.size)) return name(c->name, fi);
    for (Behaviour* b : behaviourOrder_) {
        if (!b) continue;
        const ClassInfo& c = b->classInfo();
        for (const FieldInfo& fi : c.fields)
            if (!fi.isStatic && inside(fi.address(b), fi.size)) return name(c.name, fi);
    }
}

void Engine::reportFault(const ConfigFault& fault) {
    char field[200];
    faultNaming(fault, field, sizeof field);
    char buf[512];
    std::snprintf(buf, sizeof buf, "%s.%s: %s%s", context_.cls ? context_.cls->name : "engine",
                  context_.op ? context_.op : "?", field, fault.what());
    trace("fault", buf);
}

// ---------------------------------------------------------------------------------------------
// Trace, log and the naming rule

void Engine::trace(std::string_view kind, std::string_view text) {
    if (!config_.trace) return;
    std::lock_guard lock(traceMutex_);
    config_.trace->line(frame_, kind, text);
}

void Engine::log(std::string_view text) {
    trace("log", text);
}
void Engine::warning(std::string_view text) {
    trace("warning", text);
}
void Engine::error(std::string_view text) {
    trace("error", text);
}

std::string Engine::nameOf(const SceneObject& obj) const {
    for (Behaviour* b : behaviourOrder_) {
        if (!b || b->destroyed_) continue;
        const ClassInfo& c = b->classInfo();
        for (const FieldInfo& fi : c.fields) {
            if (fi.isStatic) continue;
            void* addr = fi.address(b);
            if (fi.kind == FieldKind::Object) {
                if (static_cast<ObjRef*>(addr)->id() == obj.id)
                    return std::string(c.name) + "." + fi.name;
            } else if (fi.kind == FieldKind::ObjectArray) {
                auto& items = static_cast<ObjArray*>(addr)->items();
                for (size_t i = 0; i < items.size(); ++i)
                    if (items[i].id() == obj.id)
                        return std::string(c.name) + "." + fi.name + "[" + std::to_string(i) + "]";
            } else if (fi.kind == FieldKind::Component && fi.objectOf) {
                if (fi.objectOf(addr) == &obj) return std::string(c.name) + "." + fi.name;
            }
        }
    }
    return "\"" + obj.name + "\"";
}

// ---------------------------------------------------------------------------------------------
// Audio, input, device

void Engine::playSound(AudioSource& s) {
    if (s.owner) requireMainThread(*s.owner);
    s.clipId = clips::find(s.clip.name);
    if (s.clipId == clips::kNone &&
        std::find(unknownClips_.begin(), unknownClips_.end(), s.clip.name) == unknownClips_.end()) {
        unknownClips_.push_back(s.clip.name);
        warning("no sound clip named \"" + s.clip.name +
                "\": its sources play silence; name one of the game's clips (its clip table)");
    }
    ++s.starts;
    s.played = 0;
    s.playing = true;
    if (s.owner && std::find(playingSounds_.begin(), playingSounds_.end(), s.owner->id) ==
                       playingSounds_.end())
        playingSounds_.push_back(s.owner->id);
    trace("sound", "play " + nameOf(*s.owner));
}

// Sounds run on the frame clock, not the device's, so that whether a source is still playing
// is the same on every machine, with or without sound. They ignore the time scale, as the
// device would: a click at a frozen pause panel still ends. A source held by the global audio
// pause does not move on, so a one-shot paused halfway plays its second half when the pause
// lifts. A clip the game does not have lasts no time: a one-shot of it ends on the next frame.
void Engine::advanceSounds(double seconds) {
    size_t kept = 0;
    for (size_t i = 0; i < playingSounds_.size(); ++i) {
        SceneObject* o = get(playingSounds_[i]);
        AudioSource* s = o && !o->destroyed ? o->sound.get() : nullptr;
        if (!s || !s->playing) continue;
        playingSounds_[kept++] = playingSounds_[i];
        if (audioPaused_ && !s->ignorePause) continue;
        const double length = s->clipId == clips::kNone ? 0.0 : clips::table()[s->clipId].seconds();
        s->played += seconds;
        if (!s->loop && s->played + kTimeEpsilon >= length) {
            stopSound(*s);
            --kept;
        } else if (s->loop && length > 0) {
            s->played = std::fmod(s->played, length);
        }
    }
    playingSounds_.resize(kept);
}

void Engine::stopSound(AudioSource& s) {
    if (s.owner) requireMainThread(*s.owner);
    if (!s.playing) return;
    s.playing = false;
    trace("sound", "stop " + nameOf(*s.owner));
}

void Engine::setAudioPause(bool paused) {
    if (audioPaused_ == paused) return;
    audioPaused_ = paused;
    trace("audio-pause", onOff(paused));
}

void Engine::setMultiTouch(bool on) {
    if (multiTouch_ == on) return;
    multiTouch_ = on;
    trace("multitouch", onOff(on));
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
