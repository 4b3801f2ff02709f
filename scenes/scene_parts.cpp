#include "scenes/scene_parts.h"

#include "levelflow/checkpoint_handler.h"

namespace coal::game {

SceneObject* anchor(LevelBuild& b, const char* name) {
    SceneObject* a = b.engine.create(name, b.levelRoot);
    a->position = b.origin - b.levelRoot->worldPosition();
    return a;
}

SceneObject* uiButton(Engine& e, SceneObject* parent, const char* name, const char* sprite, Vec2 at,
                      Binding click) {
    SceneObject* btn = e.create(name, parent);
    btn->addRect(at);
    btn->addImage(sprite);
    btn->addButton().click = click;
    return btn;
}

SceneObject* checkpoint(Engine& e, SceneObject* parent, Vec3 at, bool first) {
    SceneObject* cp = e.create("CheckPoint", parent, "CheckPoints");
    cp->position = at;
    cp->addBox({8, 4, 8}, {0, 2, 0}, true);
    e.add<CheckpointHandler>(*cp);
    cp->setActive(first);
    return cp;
}

}  // namespace coal::game
