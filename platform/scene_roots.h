// The loaded scenes' top objects, kept between frames for the walks a drawn frame makes (the
// world, the interface's layout): each root says whether anything under it can draw in the
// world (an object that is not an interface element) and whether it holds interface elements,
// so each walk goes only down the trees it has use for. The cameras and vehicles are kept
// beside them. All in creation order, as the engine lists its objects; gathered again only
// after an object was made, given a component or a new parent, or freed.
#pragma once

#include <cstdint>
#include <vector>

namespace coal {

class Engine;
class SceneObject;

class SceneRoots {
  public:
    struct Root {
        const SceneObject* obj;
        bool world;  // something under it is not an interface element
        bool ui;     // something under it is an interface element
    };
    // Brings the lists up to date with the engine's objects; cheap when nothing changed. True
    // when they were gathered again.
    bool refresh(const Engine& engine);
    const std::vector<Root>& roots() const { return roots_; }
    const std::vector<const SceneObject*>& cameras() const { return cameras_; }
    const std::vector<const SceneObject*>& vehicles() const { return vehicles_; }

  private:
    const Engine* engine_ = nullptr;
    uint64_t edits_ = 0;
    std::vector<Root> roots_;
    std::vector<const SceneObject*> cameras_, vehicles_;
};

}  // namespace coal
