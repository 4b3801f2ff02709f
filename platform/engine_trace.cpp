// The trace and the log: one line per event, and the trace's names of objects.
#include "platform/engine.h"

#include <cstdio>

namespace coal {

// With no trace configured the call ends before it touches the mutex. Otherwise the lock is held
// over the write, so lines from different threads go out one at a time.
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

// Searches the live behaviours in order for a non-static field that refers to obj; the first match
// names it, as in Door.panel or Door.panels[2].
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
                // Compared by address, since objectOf yields the object itself, where the
                // references above compare ids.
                if (fi.objectOf(addr) == &obj) return std::string(c.name) + "." + fi.name;
            }
        }
    }
    // No field holds it: the quotes set a bare object name apart from a Class.field name.
    return "\"" + obj.name + "\"";
}

}  // namespace coal
