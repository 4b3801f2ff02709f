/*
 * Turns a parsed script path into a place in the running game, then prints or changes what is
 * there. The centre is resolve(), which picks a starting object from a button operation, a class
 * or an object name, walks the path's steps, and fills a Target with a kind and the members that
 * kind uses. showValue() switches on that kind to produce text, while writeField() resolves the
 * path itself and goes on only for the Value kind, where it has a typed address. A Target holds
 * raw pointers into the engine, so it describes the moment it was resolved and should not be kept
 * while the game runs on.
 */
#include "app/inspect.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace coal::app {

namespace {

// refId() copies an id out of a Ref without knowing T. If Ref gained another member, that copy
// could pick up the wrong bytes, so the build stops here instead.
static_assert(sizeof(Ref<Behaviour>) == sizeof(BehaviourId));

BehaviourId refId(const void* addr) {
    // Every Ref<T> holds exactly one BehaviourId, whatever T is.
    BehaviourId id;
    std::memcpy(&id, addr, sizeof id);
    return id;
}

// Widens a field of 1, 2, 4 or 8 bytes to 64 bits. Each width is read as signed, so a byte holding
// 0xFF comes back as -1. Any size not listed is read as 4 bytes.
int64_t readInt(const void* p, size_t size) {
    switch (size) {
        case 1:
            return *static_cast<const int8_t*>(p);
        case 2:
            return *static_cast<const int16_t*>(p);
        case 8:
            return *static_cast<const int64_t*>(p);
        default:
            return *static_cast<const int32_t*>(p);
    }
}

// The counterpart of readInt(), with the same choice of widths, so that neighbouring fields are
// not overwritten. A value too wide for the field keeps its low bits: 300 written to one byte is
// stored as 44.
void writeInt(void* p, size_t size, int64_t v) {
    switch (size) {
        case 1:
            *static_cast<int8_t*>(p) = static_cast<int8_t>(v);
            break;
        case 2:
            *static_cast<int16_t*>(p) = static_cast<int16_t>(v);
            break;
        case 8:
            *static_cast<int64_t*>(p) = v;
            break;
        default:
            *static_cast<int32_t*>(p) = static_cast<int32_t>(v);
            break;
    }
}

// Any size other than that of a double is read as a float.
double readFloat(const void* p, size_t size) {
    return size == sizeof(double) ? *static_cast<const double*>(p)
                                  : static_cast<double>(*static_cast<const float*>(p));
}

const char* boolText(bool b) {
    return b ? "true" : "false";
}

// Passes the object through only if it carries the component. A null object gives null again, so
// resolve() can treat a missing object and a missing component alike.
SceneObject* componentOwner(SceneObject* obj, CompKind k) {
    return obj && componentInfo(k).in(*obj) ? obj : nullptr;
}

// Starts with the object's own state and lets the component's show function add to the line.
// Without the component, the object's state is the whole answer.
std::string componentState(const SceneObject& o, CompKind k) {
    std::string s = objectState(&o);
    const ComponentInfo& info = componentInfo(k);
    StateLine line(s);
    if (const Component* c = info.in(o)) info.show(*c, line);
    return s;
}

// The kind decides which type the untyped address is cast to, so `f` must be the description of
// the very field that `p` points at.
std::string fieldValue(const FieldInfo& f, const void* p) {
    switch (f.kind) {
        case FieldKind::Int:
            return std::to_string(readInt(p, f.size));
        case FieldKind::Float:
            return formatNumber(readFloat(p, f.size));
        case FieldKind::Bool:
            return boolText(*static_cast<const bool*>(p));
        case FieldKind::String:
            return quote(*static_cast<const std::string*>(p));
        case FieldKind::Enum: {
            int64_t v = readInt(p, f.size);
            // A value without a name, or an enum without a name table, is printed as its number.
            const char* name = f.enumInfo ? f.enumInfo->nameOf(static_cast<int>(v)) : nullptr;
            return name ? name : std::to_string(v);
        }
        case FieldKind::Vec2: {
            auto& v = *static_cast<const Vec2*>(p);
            return "(" + formatNumber(v.x) + ", " + formatNumber(v.y) + ")";
        }
        case FieldKind::Vec3:
            return formatVector(*static_cast<const Vec3*>(p));
        case FieldKind::Sprite:
            return static_cast<const Sprite*>(p)->name;
        case FieldKind::ClipArray: {
            std::string s = "[";
            // The text starts as "[", so a length above 1 means that something has been added and
            // a separator is due: clips a and b give "[a, b]".
            for (const Clip& c : *static_cast<const std::vector<Clip>*>(p))
                s += (s.size() > 1 ? ", " : "") + c.name;
            return s + "]";
        }
        default:
            return "?";
    }
}

}  // namespace

Behaviour* liveBehaviour(const Engine& engine, const ClassInfo& cls) {
    const FieldInfo* inst = cls.field("instance");
    // Kind and size are checked before the address is read, because a class may use the name
    // `instance` for a field of another type, whose bytes are no behaviour id.
    if (inst && inst->isStatic && inst->kind == FieldKind::BehaviourRef &&
        inst->size == sizeof(BehaviourId)) {
        Behaviour* b = engine.get(refId(inst->address(nullptr)));
        // The class must match exactly: a reference to a behaviour of a derived class is passed
        // over, and the search below decides.
        if (b && &b->classInfo() == &cls) return b;
    }
    Behaviour* first = nullptr;
    engine.forEachBehaviour([&](Behaviour& b) {
        // The walk is not stopped at the first match, so `!first` keeps later behaviours from
        // replacing it.
        if (!first && &b.classInfo() == &cls) first = &b;
    });
    return first;
}

std::vector<SceneObject*> sceneObjects(const Engine& engine) {
    std::vector<SceneObject*> all;
    engine.forEachObject([&](SceneObject& o) { all.push_back(&o); });
    return all;
}

// Goes through the buttons in sceneObjects() order and, on each, through click, press and release.
// It stops at the first one that can be clicked; if there is none, `clickable` and `binding` stay
// null and only `first` may be set.
BoundButton findButton(const Engine& engine, const Behaviour& live, const OpInfo& op,
                       const std::optional<int>& arg) {
    BoundButton found;
    for (SceneObject* o : sceneObjects(engine)) {
        if (!o->button) continue;
        for (const Binding* b : {&o->button->click, &o->button->press, &o->button->release}) {
            if (!*b || b->target != live.id() || b->op != &op) continue;
            // With an argument, the binding must carry the same one; without, a binding that
            // carries any argument is skipped. So asking for no argument does not find a button
            // bound with 3.
            if (arg ? !(b->hasArg && b->arg == *arg) : b->hasArg) continue;
            // Recorded before the clickable test, so `first` can be a hidden or disabled button
            // that comes before the clickable one.
            if (!found.first) found.first = o;
            if (o->activeInHierarchy() && o->button->interactable) {
                found.clickable = o;
                found.binding = b;
                return found;
            }
        }
    }
    return found;
}

// The kind starts as Missing, so an early return that sets only `missing` already reports a
// failure. The first half finds the starting object, or returns at once for a list or plain value;
// the second half walks the steps from that object.
Target resolve(const Engine& engine, const Path& path) {
    Target t;
    SceneObject* obj = nullptr;
    if (path.buttonOp) {
        // The button `press` would click; when none can be clicked, the first one bound (so
        // that its state shows why).
        Behaviour* live = liveBehaviour(engine, *path.buttonClass);
        std::string op = std::string(path.buttonClass->name) + "." + path.buttonOp->name;
        if (!live) {
            t.missing = std::string("no ") + path.buttonClass->name + " in the loaded scenes";
            return t;
        }
        BoundButton b = findButton(engine, *live, *path.buttonOp, std::nullopt);
        obj = b.clickable ? b.clickable : b.first;
        if (!obj) {
            t.missing = "no button is bound to " + op;
            return t;
        }
    } else if (path.cls) {
        Behaviour* live = liveBehaviour(engine, *path.cls);
        if (!path.field) {
            if (!live) {
                t.missing = std::string("no ") + path.cls->name + " in the loaded scenes";
                return t;
            }
            obj = &live->object();
        } else {
            const FieldInfo& f = *path.field;
            // A static field can be read while no behaviour of the class exists; an instance field
            // needs a live one to take its address from.
            if (!f.isStatic && !live) {
                t.missing = std::string("no ") + path.cls->name + " in the loaded scenes";
                return t;
            }
            void* addr = f.address(f.isStatic ? nullptr : live);
            switch (f.kind) {
                case FieldKind::Object:
                    obj = static_cast<ObjRef*>(addr)->get();
                    break;
                case FieldKind::ObjectArray:
                    // A negative index means that the path names the whole array, which is
                    // returned as a list instead of one object.
                    if (path.index < 0) {
                        t.kind = Target::List;
                        t.field = &f;
                        t.addr = addr;
                        return t;
                    }
                    obj = static_cast<ObjArray*>(addr)->get(static_cast<size_t>(path.index));
                    break;
                case FieldKind::Component:
                    obj = f.objectOf(addr);
                    break;
                case FieldKind::BehaviourRef:
                    if (Behaviour* b = engine.get(refId(addr))) obj = &b->object();
                    break;
                default:
                    t.kind = Target::Value;
                    t.field = &f;
                    t.addr = addr;
                    return t;
            }
            // A reference can still lead to an object already marked destroyed; for scripts that
            // counts as an empty field.
            if (obj && obj->destroyed) obj = nullptr;
            if (!obj) {
                t.missing = path.text + " is empty";
                return t;
            }
        }
    } else {
        obj = engine.findByName(path.objectName);
        if (!obj) {
            t.missing = "no scene object is named " + quote(path.objectName);
            return t;
        }
    }
    if (path.steps.empty() && path.end == PathEnd::Component) {
        // A component field.
        t.kind = Target::Component;
        t.comp = path.comp;
        t.obj = componentOwner(obj, path.comp);
        if (!t.obj) t.missing = path.text + " has no such component";
        return t;
    }
    t.kind = Target::Object;
    // Each step overwrites the kind, so the last one decides what the target is. `obj` moves only
    // on Child and Component steps, and the walk ends as soon as it becomes null.
    for (const PathStep& s : path.steps) {
        if (!obj) break;
        switch (s.kind) {
            case PathStep::Child:
                t.kind = Target::Object;
                obj = s.index < obj->children().size() ? obj->children()[s.index] : nullptr;
                break;
            case PathStep::Position:
                t.kind = Target::Vector;
                // This is the object's stored position, not worldPosition().
                t.vec = obj->position;
                break;
            case PathStep::Rotation:
                t.kind = Target::Vector;
                t.vec = obj->rotation.toEuler();
                break;
            case PathStep::Scale:
                t.kind = Target::Vector;
                t.vec = obj->scale;
                break;
            case PathStep::Component:
                t.kind = Target::Component;
                t.comp = s.comp;
                obj = componentOwner(obj, s.comp);
                break;
            case PathStep::Rect:
                t.kind = Target::Rect;
                break;
        }
    }
    t.obj = obj;
    // A failed step has already set its own kind, so the kind is put back to Missing here.
    if (!obj) {
        t.kind = Target::Missing;
        t.missing = path.text + " is not there";
    }
    return t;
}

std::string formatNumber(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

std::string formatVector(Vec3 v) {
    return "(" + formatNumber(v.x) + ", " + formatNumber(v.y) + ", " + formatNumber(v.z) + ")";
}

std::string objectState(const SceneObject* obj) {
    if (!obj || obj->destroyed) return "none";
    return obj->activeInHierarchy() ? "active" : "inactive";
}

std::string showValue(const Target& t) {
    switch (t.kind) {
        case Target::Missing:
            return "none";
        case Target::Object:
            return objectState(t.obj);
        case Target::Component:
            return componentState(*t.obj, t.comp);
        case Target::Vector:
            return formatVector(t.vec);
        case Target::Rect:
            return objectState(t.obj);  // the runner adds the rectangle from its layout
        case Target::Value:
            return fieldValue(*t.field, t.addr);
        case Target::List: {
            std::string s = "[";
            const ObjArray& a = *static_cast<const ObjArray*>(t.addr);
            // Empty or destroyed entries print as "none", so positions in the output still match
            // the array's indices.
            for (size_t i = 0; i < a.size(); ++i)
                s += (i ? ", " : "") + objectState(a.get(i));
            return s + "]";
        }
    }
    return "none";
}

// Sets `why` only on failure and leaves the field untouched in that case.
bool writeField(const Engine& engine, const Path& path, const Literal& v, std::string& why) {
    Target t = resolve(engine, path);
    if (t.kind != Target::Value) {
        // An empty `missing` means that the path did lead somewhere, but to an object, list or
        // other target that holds no plain value.
        why = t.missing.empty() ? path.text + " is not a value" : t.missing;
        return false;
    }
    const FieldInfo& f = *t.field;
    switch (f.kind) {
        case FieldKind::Int:
            writeInt(t.addr, f.size, v.i);
            break;
        case FieldKind::Float:
            if (f.size == sizeof(double))
                *static_cast<double*>(t.addr) = v.f;
            else
                *static_cast<float*>(t.addr) = static_cast<float>(v.f);
            break;
        case FieldKind::Bool:
            *static_cast<bool*>(t.addr) = v.b;
            break;
        case FieldKind::String:
            *static_cast<std::string*>(t.addr) = v.s;
            break;
        // A word is looked up among the enum's names, while a number is used as it is. The write
        // goes through writeInt() because an enum field may be narrower than 4 bytes.
        case FieldKind::Enum: {
            int64_t value = v.i;
            if (v.kind == Literal::Word && f.enumInfo)
                for (auto& [k, n] : f.enumInfo->values)
                    if (v.s == n) value = k;
            writeInt(t.addr, f.size, value);
            break;
        }
        // Vectors, sprites and clip arrays end up here: fieldValue() can print them, but a literal
        // cannot replace them.
        default:
            why = path.text + " cannot be set";
            return false;
    }
    return true;
}

}  // namespace coal::app
