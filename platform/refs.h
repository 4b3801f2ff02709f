// References that scenes fill in: a scene object, an array of them, a component of one, a
// behaviour. Each faults (a configuration fault, reported by the engine) when it is reached
// empty, instead of crashing.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "platform/fault.h"
#include "platform/object.h"

namespace coal {

class Behaviour;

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

template <class T>
Ref<T>::Ref(T* b) : id_(b ? b->id() : BehaviourId{}) {}

}  // namespace coal
