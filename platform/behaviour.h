// The behaviour base: the hooks a scene object's behaviours get, the way a behaviour class
// describes itself (COAL_BEHAVIOUR, COAL_DESCRIBE) and schedules its own operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/descriptor.h"
#include "platform/object.h"
#include "platform/refs.h"
#include "platform/sequence.h"

namespace coal {

namespace detail {
struct HookAccess;
}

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
T* SceneObject::find() const {
    for (Behaviour* b : behaviours_)
        if (auto* t = dynamic_cast<T*>(b)) return t;
    return nullptr;
}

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

// Reports a fault thrown by `cls`'s frame or physics hook, as the engine's dispatch boundary
// does. The pass sets no context of its own: a step knows its class and hook, and says them
// only when a fault comes out.
void hookFault(const ConfigFault& fault, const ClassInfo& cls, bool physics);
// The step that ends every pass.
void endOfPass(const HookStep* step, const bool& recheck);

// The hook lists group behaviours by their classInfo(), and every class of the game describes
// itself, so each item of a run is a T and T's own hook is the one to call.
template <class T, bool Physics>
void runHooks(const HookStep* step, const bool& recheck) {
    Behaviour* const* at = step->begin;
    Behaviour* const* const last = step->end;
    auto call = [](Behaviour* b) {
        if constexpr (Physics)
            static_cast<T*>(b)->T::onPhysicsStep();
        else
            static_cast<T*>(b)->T::onFrame();
    };
    // The fault boundary costs nothing until a hook throws: the handler is entered only then,
    // reports the fault and goes on after the behaviour that threw. A step's run is never
    // empty, so the loop looks at its end only after a call.
    for (;;) {
        try {
            do {
                // Until a hook changes the world, every item is live: nothing to look at but
                // the call.
                if (!recheck) {
                    do
                        call(*at);
                    while (++at < last && !recheck);
                } else {
                    if (HookAccess::live(**at)) call(*at);
                    ++at;  // after the call: the handler steps past a hook that threw
                }
            } while (at < last);
            break;
        } catch (const ConfigFault& fault) {
            hookFault(fault, T::info(), Physics);
            if (++at == last) break;
        }
    }
    // Outside the handler's reach, so this is a jump rather than a call that returns here.
    // Where the compiler keeps it a call (no optimisation, or the sanitizers), the stack holds
    // one frame per class in the pass: bounded by the classes, not by the behaviours.
    ++step;
    step->each(step, recheck);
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
