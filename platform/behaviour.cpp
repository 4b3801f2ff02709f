/*
 * Keeps the list of behaviour classes with their hook order, passes behaviour calls on to the
 * current engine, and supplies memory for behaviours and sequence frames. setHookOrder renumbers
 * only classes already in the list, so registration has to come first. Both allocators put a freed
 * piece at the front of a free list, where the next request of its size finds it; neither takes a
 * lock, and pooled memory returns to the heap only at exit.
 */
#include "platform/behaviour.h"

#include <array>
#include <cstdlib>
#include <new>

#include "platform/engine.h"

namespace coal {

// ---------------------------------------------------------------------------------------------
// Class registry

namespace {
// Built on first use, so a class can register from another file's static initialiser, whichever
// file is initialised first.
std::vector<const ClassInfo*>& registry() {
    static std::vector<const ClassInfo*> r;
    return r;
}
}  // namespace

const std::vector<const ClassInfo*>& allClasses() {
    return registry();
}

const ClassInfo* findClass(std::string_view name) {
    for (const ClassInfo* c : registry())
        if (name == c->name) return c;
    return nullptr;
}

namespace {
// Unlisted classes come after every listed one; no game lists this many classes.
constexpr int kUnlisted = 1 << 20;
}  // namespace

// Registering the same object again changes nothing. The list and each operation's owner keep its
// address, so info must outlive them and not move. The starting order follows registration: with
// two classes present, the third gets 1048576 + 2.
bool registerClass(ClassInfo& info) {
    for (const ClassInfo* c : registry())
        if (c == &info) return true;
    info.order = kUnlisted + static_cast<int>(registry().size());
    for (OpInfo& o : info.ops)
        o.owner = &info;
    registry().push_back(&info);
    return true;
}

// A class's order becomes its index in names; a name given twice keeps the later index. Classes
// left out keep the order they had, even one set by an earlier call.
std::vector<std::string> setHookOrder(const std::vector<const char*>& names) {
    std::vector<std::string> unknown;
    for (size_t i = 0; i < names.size(); ++i) {
        auto* c = const_cast<ClassInfo*>(findClass(names[i]));
        if (c)
            c->order = static_cast<int>(i);
        else
            unknown.emplace_back(names[i]);
    }
    return unknown;
}

void resetStatics() {
    for (const ClassInfo* c : registry())
        for (const FieldInfo& f : c->fields)
            if (f.isStatic && f.reset) f.reset();
}

// An empty id, or no running engine, gives null before Engine::current() is asked.
SceneObject* resolve(ObjectId id) {
    return id && Engine::running() ? Engine::current().get(id) : nullptr;
}

Behaviour* resolve(BehaviourId id) {
    return id && Engine::running() ? Engine::current().get(id) : nullptr;
}

void Behaviour::invoke(std::string_view operation, double seconds) {
    Engine::current().invoke(*this, operation, seconds);
}

void Behaviour::startSequence(std::string_view sequence) {
    Engine::current().startSequence(*this, sequence);
}

void detail::invokeDescribed(Behaviour& b, const OpInfo& op, double seconds) {
    Engine::current().invoke(b, op, seconds);
}

void detail::startDescribed(Behaviour& b, const OpInfo& op) {
    Engine::current().startSequence(b, op);
}

void detail::hookFault(const ConfigFault& fault, const ClassInfo& cls, bool physics) {
    Engine::current().reportHookFault(fault, cls, physics ? "physics-step" : "frame");
}

void detail::endOfPass(const HookStep*, const bool&) {}

void Behaviour::setEnabled(bool e) {
    Engine::current().setEnabled(*this, e);
}

// ---------------------------------------------------------------------------------------------
// Behaviour memory: a pool per class (per size for a behaviour made outside Engine::add), each
// a free list in front of aligned blocks carved in order; a block's header names its pool, so
// a behaviour goes back to the pool it came from.

#if defined(__SANITIZE_ADDRESS__)
#define COAL_POOL_BEHAVIOURS 0  // the sanitizer watches each allocation on its own
#else
#define COAL_POOL_BEHAVIOURS 1
#endif

namespace detail {
namespace {
// A power of two and also each block's alignment, because operator delete finds the block by
// masking an address.
constexpr size_t kBlock = 64 * 1024;
constexpr size_t kHeader = 16;
constexpr size_t kLargest = 4096;  // larger behaviours come from the heap
}  // namespace

struct BehaviourPool {
    struct Free {
        Free* next;
    };
    size_t slot;
    Free* free = nullptr;
    char* next = nullptr;
    size_t left = 0;
};

namespace {
struct Blocks {
    std::vector<void*> all;
    std::vector<BehaviourPool*> pools;
    ~Blocks() {
        for (void* b : all)
            ::operator delete (b, std::align_val_t{kBlock});
        for (BehaviourPool* p : pools)
            delete p;
    }
} blocks;
}  // namespace

BehaviourPool* newBehaviourPool(size_t size) {
    auto* p = new BehaviourPool{size};
    blocks.pools.push_back(p);
    return p;
}

// Reuses a freed slot before carving a new one. A block of 48-byte slots yields 65520 / 48 = 1365;
// a tail too short for a slot is left unused.
void* behaviourMemory(BehaviourPool* pool) {
    if (!COAL_POOL_BEHAVIOURS || pool->slot > kLargest) return ::operator new(pool->slot);
    if (BehaviourPool::Free* f = pool->free) {
        pool->free = f->next;
        return f;
    }
    if (pool->left < pool->slot) {
        void* block = ::operator new (kBlock, std::align_val_t{kBlock});
        blocks.all.push_back(block);
        *static_cast<BehaviourPool**>(block) = pool;
        pool->next = static_cast<char*>(block) + kHeader;
        pool->left = kBlock - kHeader;
    }
    void* p = pool->next;
    pool->next += pool->slot;
    pool->left -= pool->slot;
    return p;
}
}  // namespace detail

// Sizes that round up to the same multiple of 16 share a pool: 40 bytes gives class 3, a 48-byte
// slot.
void* Behaviour::operator new(size_t size) {
    static std::vector<detail::BehaviourPool*> bySize;
    size_t cls = (size + 15) / 16;
    if (bySize.size() <= cls) bySize.resize(cls + 1, nullptr);
    if (!bySize[cls]) bySize[cls] = detail::newBehaviourPool(cls * 16);
    return detail::behaviourMemory(bySize[cls]);
}

void Behaviour::operator delete(void* p, size_t size) {
    // Tests the unrounded size where allocation tested the slot. kLargest is a multiple of 16, so
    // rounding never carries a size across it and both choose the same source.
    if (!COAL_POOL_BEHAVIOURS || size > detail::kLargest) {
        ::operator delete(p);
        return;
    }
    // Clears the low 16 bits to reach the block's header: 0x5234A0 becomes 0x520000.
    auto* block = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(p) & ~(detail::kBlock - 1));
    detail::BehaviourPool* pool = *reinterpret_cast<detail::BehaviourPool**>(block);
    auto* f = static_cast<detail::BehaviourPool::Free*>(p);
    f->next = pool->free;
    pool->free = f;
}

// ---------------------------------------------------------------------------------------------
// Sequence frames come from size-class free lists, so a sequence started in a running game
// reuses the frame of one that ended instead of calling the allocator. Main thread only.

namespace {
constexpr size_t kGrain = 64;
constexpr size_t kClasses = 32;  // up to 2 KiB; larger frames fall back to the heap
struct FreeNode {
    FreeNode* next;
};
std::array<FreeNode*, kClasses> freeFrames{};

struct FramePoolCleanup {
    ~FramePoolCleanup() {
        for (FreeNode*& head : freeFrames)
            while (head) {
                FreeNode* n = head->next;
                ::operator delete(head);
                head = n;
            }
    }
} framePoolCleanup;
}  // namespace

void* Sequence::promise_type::operator new(size_t size) {
    size_t cls = (size + kGrain - 1) / kGrain;
    // 1984 bytes is class 31, the last one pooled; 1985 gives class 32 and goes to the heap. The
    // delete below must round the same way.
    if (cls >= kClasses) return ::operator new(size);
    if (FreeNode* n = freeFrames[cls]) {
        freeFrames[cls] = n->next;
        return n;
    }
    // Takes the whole class size, so a 100-byte frame gets 128 bytes and can later serve any
    // request from 65 to 128.
    return ::operator new(cls* kGrain);
}

void Sequence::promise_type::operator delete(void* p, size_t size) {
    size_t cls = (size + kGrain - 1) / kGrain;
    if (cls >= kClasses) {
        ::operator delete(p);
        return;
    }
    auto* n = static_cast<FreeNode*>(p);
    n->next = freeFrames[cls];
    freeFrames[cls] = n;
}

// Rethrows to sort the exception by type: a ConfigFault is reported and the sequence ends, while
// anything else passes out to whoever resumed it.
void Sequence::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const ConfigFault& f) {
        Engine::current().reportFault(f);
    }
}

// Stores the wake time as a point on the chosen clock, not as a countdown: 2.5 seconds asked at
// game time 10 gives 12.5. realTime is stored beside it because the number means nothing without
// its clock.
void Wait::await_suspend(Sequence::Handle h) const noexcept {
    Engine& e = Engine::current();
    h.promise().realTime = realTime;
    h.promise().wake = (realTime ? e.realTime() : e.gameTime()) + seconds;
}

}  // namespace coal
