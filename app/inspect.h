// Reading and writing the running game by script path: the live behaviour of a class, the
// scene objects, and each value as `show` prints it.
#pragma once

#include <string>
#include <vector>

#include "app/script.h"
#include "platform/engine.h"

namespace coal::app {

// The behaviour a class's path names: the one its static `instance` refers to when that is set
// and alive, else the first behaviour of the class in creation order. Null when there is none.
Behaviour* liveBehaviour(const Engine& engine, const ClassInfo& cls);

// The scene objects of the loaded scenes, each tree in depth-first order, trees by slot.
// It finds every tree that holds a behaviour, an active object or an object that a field refers
// to; a tree of inactive objects that nothing refers to is out of its reach.
std::vector<SceneObject*> sceneObjects(const Engine& engine);

// What a path names right now.
struct Target {
    enum Kind : uint8_t { Missing, Object, Component, Value, Vector, List, Rect } kind = Missing;
    SceneObject* obj = nullptr;  // Object, Component, Rect
    CompKind comp = CompKind::Text;
    const FieldInfo* field = nullptr;  // Value
    void* addr = nullptr;              // Value, List
    Vec3 vec;                          // Vector
    std::string missing;               // Missing: what was not there
};

Target resolve(const Engine& engine, const Path& path);

// The on-screen buttons bound to an operation of the live behaviour (with that argument, or
// bound without one): `clickable` is the first that is active and interactable (the one
// `press` clicks, through `binding`), `first` the first bound at all.
struct BoundButton {
    SceneObject* clickable = nullptr;
    const Binding* binding = nullptr;
    SceneObject* first = nullptr;
};
BoundButton findButton(const Engine& engine, const Behaviour& live, const OpInfo& op,
                       const std::optional<int>& arg);

// The scene object a target stands for (an object, or a component's object), or null.
inline SceneObject* objectOf(const Target& t) {
    return t.kind == Target::Object || t.kind == Target::Component ? t.obj : nullptr;
}

// `show` values.
std::string formatNumber(double v);
std::string formatVector(Vec3 v);
std::string objectState(const SceneObject* obj);  // active, inactive or none
std::string showValue(const Target& t);

// Writes a literal into the field a path names; false with the reason when it cannot.
bool writeField(const Engine& engine, const Path& path, const Literal& value, std::string& why);

}  // namespace coal::app
