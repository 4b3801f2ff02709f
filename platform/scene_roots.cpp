#include "platform/scene_roots.h"

#include "platform/engine.h"

namespace coal {

namespace {
// An interface element, or what an element carries (a text, a picture, a button), draws
// nothing in the world; anything else may (a look, colliders, a light, a bare object given a
// size through its scale).
void classify(const SceneObject& o, SceneRoots::Root& r) {
    const bool carried = o.text || o.image || o.button;
    if (o.rect || carried) r.ui = true;
    if (!o.rect && (!carried || o.visual || !o.colliders.empty() || o.vehicle || o.particles ||
                    o.light || o.walker || o.camera))
        r.world = true;
    for (const SceneObject* c : o.children())
        if (!(r.ui && r.world)) classify(*c, r);
}
}  // namespace

bool SceneRoots::refresh(const Engine& engine) {
    const uint64_t edits = detail::sceneEdits.load(std::memory_order_relaxed);
    if (engine_ == &engine && edits_ == edits) return false;
    engine_ = &engine;
    edits_ = edits;
    roots_.clear();
    cameras_.clear();
    vehicles_.clear();
    engine.forEachObject([&](SceneObject& o) {
        if (!o.parent()) {
            Root r{&o, false, false};
            classify(o, r);
            roots_.push_back(r);
        }
        if (o.camera) cameras_.push_back(&o);
        if (o.vehicle) vehicles_.push_back(&o);
    });
    return true;
}

}  // namespace coal
