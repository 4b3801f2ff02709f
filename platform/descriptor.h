// Descriptors: each behaviour class registers one beside the class, with its name, its
// scene-filled fields and statics (name, pointer to member, kind) and its operations by name.
// Delayed calls, sequences, button bindings, the scenario runner's paths and the trace's naming
// all use it. A name is resolved once, when a call is scheduled or bound, never when it fires.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/refs.h"
#include "platform/sequence.h"

namespace coal {

class Behaviour;
struct ClassInfo;

enum class FieldKind : uint8_t {
    Int,
    Float,
    Bool,
    String,
    Enum,
    Vec2,
    Vec3,
    Object,
    ObjectArray,
    Component,
    BehaviourRef,
    Sprite,
    ClipArray,
    Other,
};

struct EnumInfo {
    std::vector<std::pair<int, const char*>> values;
    const char* nameOf(int v) const {
        for (auto& [k, n] : values)
            if (k == v) return n;
        return nullptr;
    }
};

struct FieldInfo {
    const char* name;
    FieldKind kind;
    bool isStatic;
    void* (*address)(Behaviour*);  // statics ignore the argument
    void (*reset)();               // statics: back to the value of a new run
    const EnumInfo* enumInfo = nullptr;
    // Component fields: the scene object they refer to.
    SceneObject* (*objectOf)(const void* field) = nullptr;
    size_t size = 0;                  // bytes, for matching a fault's address inside the field
    CompKind component = CompKind{};  // component fields: which component they refer to
};

struct OpInfo {
    const char* name;
    const ClassInfo* owner = nullptr;
    void (*call)(Behaviour*) = nullptr;
    void (*callInt)(Behaviour*, int) = nullptr;
    Sequence (*sequence)(Behaviour*) = nullptr;
    const void* member = nullptr;  // which member function, for scheduling by member pointer
};

enum Hook : uint32_t {
    kHookFrame = 1,
    kHookPhysics = 2,
    kHookIk = 4,
    kHookTrigger = 8,
    kHookCollision = 16,
};

// One step of a frame or physics pass: a class's hook over a run of behaviours of exactly that
// class, from `begin` up to `end`. The hook is called by its qualified name, not through the
// vtable, so the compiler can inline it into the loop; with `recheck` set, behaviours no longer
// live are skipped. A fault is reported where it is caught, inside the run, and the run goes on
// with the next behaviour. A step ends by jumping to the one after it, and the last step of a
// pass only returns: a pass costs little more than a loop per class written by hand.
struct HookStep;
using HookRun = void (*)(const HookStep* step, const bool& recheck);
struct HookStep {
    HookRun each;
    Behaviour* const* begin;
    Behaviour* const* end;
    const ClassInfo* cls;
};

struct ClassInfo {
    const char* name;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    uint32_t hooks = 0;
    int order = 0;  // frame and physics hooks run class by class in this order
    HookRun frameRun = nullptr, physicsRun = nullptr;

    const OpInfo* op(std::string_view n) const {
        for (const OpInfo& o : ops)
            if (n == o.name) return &o;
        return nullptr;
    }
    const OpInfo* opByMember(const void* member) const {
        for (const OpInfo& o : ops)
            if (o.member == member) return &o;
        return nullptr;
    }
    const FieldInfo* field(std::string_view n) const {
        for (const FieldInfo& f : fields)
            if (n == f.name) return &f;
        return nullptr;
    }
};

// Every registered class, in registration order.
const std::vector<const ClassInfo*>& allClasses();
const ClassInfo* findClass(std::string_view name);
bool registerClass(ClassInfo& info);
// Frame and physics hooks run class by class in the order of `names`, handed over once by the
// game before its first engine starts; classes left out run after the listed ones, in
// registration order. Returns the listed names that name no registered class.
std::vector<std::string> setHookOrder(const std::vector<const char*>& names);
void resetStatics();  // every class's statics back to their initial values

// ---------------------------------------------------------------------------------------------
// Descriptor building: `describe<T>("T", {field<&T::a>("a"), op<&T::Run>("Run"), ...})`, or
// with the name taken from the member, `COAL_FIELD(T, a)`, `COAL_OP(T, Run)`,
// `COAL_STATIC(T, instance)`; extra arguments (an initial value, enum names) follow the member.

namespace detail {
// One address per member function, so that an operation is known by its member pointer.
template <auto M>
inline constexpr char memberKey = 0;

template <class M>
struct MemberOf;
template <class C, class V>
struct MemberOf<V C::*> {
    using Class = C;
    using Value = V;
};

template <class V>
struct IsCompRef : std::false_type {};
template <class C>
struct IsCompRef<CompRef<C>> : std::true_type {};

template <class V>
constexpr FieldKind kindOf() {
    if constexpr (std::is_same_v<V, bool>)
        return FieldKind::Bool;
    else if constexpr (std::is_enum_v<V>)
        return FieldKind::Enum;
    else if constexpr (std::is_integral_v<V>)
        return FieldKind::Int;
    else if constexpr (std::is_floating_point_v<V>)
        return FieldKind::Float;
    else if constexpr (std::is_same_v<V, std::string>)
        return FieldKind::String;
    else if constexpr (std::is_same_v<V, Vec2>)
        return FieldKind::Vec2;
    else if constexpr (std::is_same_v<V, Vec3>)
        return FieldKind::Vec3;
    else if constexpr (std::is_same_v<V, ObjRef>)
        return FieldKind::Object;
    else if constexpr (std::is_same_v<V, ObjArray>)
        return FieldKind::ObjectArray;
    else if constexpr (std::is_same_v<V, Sprite>)
        return FieldKind::Sprite;
    else if constexpr (std::is_same_v<V, std::vector<Clip>>)
        return FieldKind::ClipArray;
    else if constexpr (IsCompRef<V>::value)
        return FieldKind::Component;
    else if constexpr (requires(const V& v) { v.id(); })
        return FieldKind::BehaviourRef;
    else
        return FieldKind::Other;
}
template <class V>
constexpr CompKind componentOf() {
    if constexpr (IsCompRef<V>::value)
        return V::kind;
    else
        return CompKind{};
}
template <class V>
SceneObject* objectOf(const void* p) {
    if constexpr (IsCompRef<V>::value)
        return static_cast<const V*>(p)->object();
    else
        return nullptr;
}
}  // namespace detail

template <auto M>
FieldInfo field(const char* name, const EnumInfo* e = nullptr) {
    using Info = detail::MemberOf<decltype(M)>;
    using V = typename Info::Value;
    return FieldInfo{
        name,
        detail::kindOf<V>(),
        false,
        [](Behaviour* b) -> void* { return &(static_cast<typename Info::Class*>(b)->*M); },
        nullptr,
        e,
        &detail::objectOf<V>,
        sizeof(V),
        detail::componentOf<V>()};
}

template <auto P>
FieldInfo staticField(const char* name, std::remove_reference_t<decltype(*P)> initial = {},
                      const EnumInfo* e = nullptr) {
    using V = std::remove_reference_t<decltype(*P)>;
    static V start;
    start = initial;
    return FieldInfo{name,
                     detail::kindOf<V>(),
                     true,
                     [](Behaviour*) -> void* { return P; },
                     [] { *P = start; },
                     e,
                     &detail::objectOf<V>,
                     sizeof(V),
                     detail::componentOf<V>()};
}

template <auto M>
OpInfo op(const char* name) {
    using F = decltype(M);
    OpInfo info{name};
    info.member = &detail::memberKey<M>;
    if constexpr (requires(typename detail::MemberOf<F>::Class * c) { (c->*M)(); }) {
        using R = decltype((std::declval<typename detail::MemberOf<F>::Class*>()->*M)());
        if constexpr (std::is_same_v<R, Sequence>)
            info.sequence = [](Behaviour* b) {
                return (static_cast<typename detail::MemberOf<F>::Class*>(b)->*M)();
            };
        else
            info.call = [](Behaviour* b) {
                (static_cast<typename detail::MemberOf<F>::Class*>(b)->*M)();
            };
    } else {
        info.callInt = [](Behaviour* b, int a) {
            (static_cast<typename detail::MemberOf<F>::Class*>(b)->*M)(a);
        };
    }
    return info;
}

#define COAL_FIELD(T, member, ...) ::coal::field<&T::member>(#member __VA_OPT__(, ) __VA_ARGS__)
#define COAL_STATIC(T, member, ...) \
    ::coal::staticField<&T::member>(#member __VA_OPT__(, ) __VA_ARGS__)
#define COAL_OP(T, member) ::coal::op<&T::member>(#member)

}  // namespace coal
