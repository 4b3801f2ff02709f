// The dispatch boundary: operations called now and through button bindings, and the faults
// they raise, reported with the name of what was reached.
#include "platform/engine.h"

#include <cstdio>
#include <cstring>

namespace coal {

// The first form the operation has wins: a plain call, then one taking an int, then a sequence. A
// null arg reaches an int operation as 0; the other two forms ignore arg.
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

// The name is looked up here, so a wrong one throws when the binding is made, not when it is
// called.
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
    // The binding holds an id, so the target is looked up at each call and nothing happens once
    // get finds none.
    Behaviour* b = get(binding.target);
    if (!b || !binding.op) return;
    call(*b, *binding.op, binding.hasArg ? &binding.arg : nullptr);
}

// Tests the fault's address against the byte range of each field, statics first, then those of
// each live behaviour. With no match out stays an empty string; n must be at least 1, as out[0] is
// written unconditionally.
void Engine::faultNaming(const ConfigFault& f, char* out, size_t n) const {
    out[0] = 0;
    if (!f.where()) return;
    auto inside = [&](const void* base, size_t size) {
        auto p = static_cast<const char*>(f.where());
        auto b = static_cast<const char*>(base);
        return p >= b && p < b + size;
    };
    auto name = [&](const char* cls, const FieldInfo& fi) {
        // The trailing space parts the name from the message that reportFault puts straight after
        // it.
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

}  // namespace coal
