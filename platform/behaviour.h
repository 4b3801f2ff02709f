// Behaviours, their per-class descriptors, references that fault when empty, and sequences.
//
// Every behaviour class registers one descriptor beside the class: its name, its scene-filled
// fields and statics (name, pointer to member, kind) and its operations by name. Delayed calls,
// sequences, button bindings, the scenario runner's paths and the trace's naming all use it.
// A name is resolved once, when a call is scheduled or bound, never when it fires.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/fault.h"
#include "platform/math.h"
#include "platform/object.h"

namespace coal {

class Behaviour;
namespace detail {
struct HookAccess;
}
class Sequence;
struct ClassInfo;

// ---------------------------------------------------------------------------------------------
// References filled in by scenes.

SceneObject* resolve(ObjectId id);  // null when none or destroyed
Behaviour* resolve(BehaviourId id);

// A scene object field. `->` faults when empty or destroyed.
class ObjRef {
  public:
    ObjRef() = default;
    ObjRef(SceneObject* o) : id_(o ? o->id : ObjectId{}) {}
    SceneObject* get() const { return resolve(id_); }
    SceneObject* operator->() const { return &need(); }
    SceneObject& operator*() const { return need(); }
    SceneObject& need() const {
        if (SceneObject* o = get()) return *o;
        throw ConfigFault(this, -1, "is empty");
    }
    explicit operator bool() const { return get() != nullptr; }
    ObjectId id() const { return id_; }

  private:
    ObjectId id_;
};

// An array of scene object fields. `[i]` faults when i is out of range or the entry is empty.
class ObjArray {
  public:
    ObjArray() = default;
    ObjArray(std::initializer_list<SceneObject*> l) {
        for (SceneObject* o : l)
            items_.emplace_back(o);
    }
    SceneObject& operator[](long i) const {
        if (i < 0 || i >= static_cast<long>(items_.size()))
            throw ConfigFault(this, static_cast<int>(i), "is out of range");
        if (SceneObject* o = items_[static_cast<size_t>(i)].get()) return *o;
        throw ConfigFault(this, static_cast<int>(i), "is empty");
    }
    size_t size() const { return items_.size(); }
    void push_back(SceneObject* o) { items_.emplace_back(o); }
    void resize(size_t n) { items_.resize(n); }
    void set(size_t i, SceneObject* o) {
        if (i >= items_.size()) throw ConfigFault(this, static_cast<int>(i), "is out of range");
        items_[i] = ObjRef(o);
    }
    SceneObject* get(size_t i) const { return i < items_.size() ? items_[i].get() : nullptr; }
    const std::vector<ObjRef>& items() const { return items_; }

  private:
    std::vector<ObjRef> items_;
};

// A component field (the component of a scene object). `->` faults when the object is missing
// or lacks the component.
template <class C>
class CompRef {
  public:
    static constexpr CompKind kind = ComponentTraits<C>::kind;
    CompRef() = default;
    CompRef(SceneObject* o) : obj_(o) {}
    CompRef(C& c) : obj_(c.owner) {}
    C* get() const {
        SceneObject* o = obj_.get();
        return o ? o->get<C>() : nullptr;
    }
    C* operator->() const { return &need(); }
    C& operator*() const { return need(); }
    C& need() const {
        SceneObject* o = obj_.get();
        if (!o) throw ConfigFault(this, -1, "is empty");
        if (C* c = o->get<C>()) return *c;
        throw ConfigFault(this, -1, "has no such component");
    }
    SceneObject* object() const { return obj_.get(); }
    SceneObject& needObject() const {
        if (SceneObject* o = obj_.get()) return *o;
        throw ConfigFault(this, -1, "is empty");
    }
    explicit operator bool() const { return get() != nullptr; }
    ObjectId id() const { return obj_.id(); }

  private:
    ObjRef obj_;
};

// TextRef, ImageRef, SoundRef, BodyRef...: one for each component in the table.
#define COAL_X(Type, member, Name, keyword, Holder) using Name##Ref = CompRef<Type>;
COAL_COMPONENTS(COAL_X)
#undef COAL_X

// A reference to a behaviour (the classes' static `instance`). `->` faults when unset or when
// the behaviour is gone with its scene.
template <class T>
class Ref {
  public:
    constexpr Ref() = default;
    Ref(T* b);
    T* get() const { return static_cast<T*>(resolve(id_)); }
    T* operator->() const {
        if (T* b = get()) return b;
        throw ConfigFault(this, -1, "is not set");
    }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* b) const { return get() == b; }
    BehaviourId id() const { return id_; }

  private:
    BehaviourId id_;
};

// ---------------------------------------------------------------------------------------------
// Descriptors.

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

// A class's frame or physics hook over a run of behaviours of exactly that class, from `i` up
// to `end`. The hook is called by its qualified name, not through the vtable, so the compiler
// can inline it into the loop; with `recheck` set, behaviours no longer live are skipped. A
// fault leaves `i` at the behaviour that threw, so the caller can go on after it.
using HookRun = void (*)(Behaviour* const* items, uint32_t& i, uint32_t end, const bool& recheck);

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

class Behaviour {
  public:
    Behaviour() = default;
    virtual ~Behaviour() = default;
    Behaviour(const Behaviour&) = delete;
    Behaviour& operator=(const Behaviour&) = delete;

    virtual const ClassInfo& classInfo() const = 0;

    // Behaviours of one class sit side by side in large blocks, so a hook's pass over a class
    // reads memory in order instead of hopping between scene objects. Main thread only.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

    // Hooks, in the order of one object's life: created (the first time its object is active),
    // enabled, started (before its first frame), then every frame and every physics step.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onStart() {}
    virtual void onFrame() {}
    virtual void onPhysicsStep() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionBegin(Collider&) {}
    virtual void onIkPass() {}

    SceneObject& object() const { return *object_; }
    BehaviourId id() const { return id_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool activeAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

    // Runs one of this behaviour's operations by name after `seconds` of game time.
    void invoke(std::string_view operation, double seconds);
    // Starts one of this behaviour's sequences by name; its first steps run at once.
    void startSequence(std::string_view sequence);
    // The same for an operation the caller names in code, `invoke<&T::Run>(2.0)`: a misspelt
    // member does not compile, and the descriptor's entry is looked up once per operation.
    template <auto Member>
    void invoke(double seconds);
    template <auto Member>
    void startSequence();

  private:
    friend class Engine;
    friend struct detail::HookAccess;
    SceneObject* object_ = nullptr;
    BehaviourId id_;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    uint32_t order_ = 0;  // creation order
};

namespace detail {
struct BehaviourPool;
// One per class, never freed; slots of `size` bytes, which is a multiple of the alignment.
BehaviourPool* newBehaviourPool(size_t size);
void* behaviourMemory(BehaviourPool* pool);
}  // namespace detail

template <class T>
Ref<T>::Ref(T* b) : id_(b ? b->id() : BehaviourId{}) {}

template <class T>
T* SceneObject::find() const {
    for (Behaviour* b : behaviours_)
        if (auto* t = dynamic_cast<T*>(b)) return t;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Sequences: coroutines that wait in game time or real time.

class Sequence {
  public:
    struct promise_type {
        double wake = 0;
        bool realTime = false;
        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        // Frames come from a pool, so starting a sequence in a running game does not allocate.
        static void* operator new(size_t size);
        static void operator delete(void* p, size_t size);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Sequence& operator=(Sequence&&) = delete;
    ~Sequence() {
        if (h_) h_.destroy();
    }
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

  private:
    explicit Sequence(Handle h) : h_(h) {}
    Handle h_;
};

struct Wait {
    double seconds;
    bool realTime;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
inline Wait waitSeconds(double s) {
    return {s, false};
}  // game time
inline Wait waitRealSeconds(double s) {
    return {s, true};
}  // ignores the time scale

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

namespace detail {
// The descriptor entry of operation M of its class, looked up on first use and kept.
template <auto M>
const OpInfo& described() {
    using T = typename MemberOf<decltype(M)>::Class;
    static const OpInfo* const found = T::info().opByMember(&memberKey<M>);
    if (!found)
        throw ConfigFault::format(
            "%s schedules an operation its descriptor does not list: add it "
            "with COAL_OP",
            T::info().name);
    return *found;
}
void invokeDescribed(Behaviour& b, const OpInfo& op, double seconds);
void startDescribed(Behaviour& b, const OpInfo& op);
}  // namespace detail

template <auto Member>
void Behaviour::invoke(double seconds) {
    using T = typename detail::MemberOf<decltype(Member)>::Class;
    static_assert(std::is_same_v<decltype((std::declval<T*>()->*Member)()), void>,
                  "invoke<&T::Op> takes an operation without arguments");
    detail::invokeDescribed(*this, detail::described<Member>(), seconds);
}

template <auto Member>
void Behaviour::startSequence() {
    using T = typename detail::MemberOf<decltype(Member)>::Class;
    static_assert(std::is_same_v<decltype((std::declval<T*>()->*Member)()), Sequence>,
                  "startSequence<&T::Seq> takes a sequence");
    detail::startDescribed(*this, detail::described<Member>());
}

namespace detail {
struct HookAccess {
    static bool live(const Behaviour& b) {
        return !b.destroyed_ && b.started_ && b.activeAndEnabled();
    }
};

// The hook lists group behaviours by their classInfo(), and every class of the game describes
// itself, so each item of a run is a T and T's own hook is the one to call.
template <class T, bool Physics>
void runHooks(Behaviour* const* items, uint32_t& at, uint32_t end, const bool& recheck) {
    // The place is kept in a local and handed back on the way out, a fault's too (the caller
    // goes on after the one that threw): written through the reference at every call, it
    // would cost as much as a small hook.
    struct Place {
        uint32_t& out;
        Behaviour* const* base;
        Behaviour* const* at;
        ~Place() { out = static_cast<uint32_t>(at - base); }
    } p{at, items, items + at};
    Behaviour* const* const last = items + end;
    auto call = [](Behaviour* b) {
        if constexpr (Physics)
            static_cast<T*>(b)->T::onPhysicsStep();
        else
            static_cast<T*>(b)->T::onFrame();
    };
    while (p.at < last) {
        // Until a hook changes the world, every item is live: nothing to look at but the call.
        for (; p.at < last && !recheck; ++p.at)
            call(*p.at);
        for (; p.at < last && recheck; ++p.at)
            if (HookAccess::live(**p.at)) call(*p.at);
    }
}
}  // namespace detail

template <class T>
uint32_t hooksOf() {
    uint32_t h = 0;
    if (!std::is_same_v<decltype(&T::onFrame), void (Behaviour::*)()>) h |= kHookFrame;
    if (!std::is_same_v<decltype(&T::onPhysicsStep), void (Behaviour::*)()>) h |= kHookPhysics;
    if (!std::is_same_v<decltype(&T::onIkPass), void (Behaviour::*)()>) h |= kHookIk;
    return h;
}

template <class T>
ClassInfo describe(const char* name, std::vector<FieldInfo> fields, std::vector<OpInfo> ops) {
    ClassInfo c{name, std::move(fields), std::move(ops), hooksOf<T>(), 0};
    c.frameRun = &detail::runHooks<T, false>;
    c.physicsRun = &detail::runHooks<T, true>;
    return c;
}

// In a class: `COAL_BEHAVIOUR(Name)` declares the descriptor; in its source file
// `COAL_DESCRIBE(Name, (std::vector<FieldInfo>{COAL_FIELD(Name, a), ...}),
// (std::vector<OpInfo>{COAL_OP(Name, Run), ...}))` defines and registers it.
#define COAL_BEHAVIOUR(T)                                 \
  public:                                                 \
    static const ::coal::ClassInfo& info();               \
    const ::coal::ClassInfo& classInfo() const override { \
        return info();                                    \
    }

#define COAL_DESCRIBE(T, FIELDS, OPS)                                      \
    const ::coal::ClassInfo& T::info() {                                   \
        static ::coal::ClassInfo c = ::coal::describe<T>(#T, FIELDS, OPS); \
        return c;                                                          \
    }                                                                      \
    [[maybe_unused]] static const bool coalRegistered_##T =                \
        ::coal::registerClass(const_cast<::coal::ClassInfo&>(T::info()))

}  // namespace coal
