// Scenery gathered into one static group body, through the engine: each prop is still named by
// what a ray meets, one switched off, moved, destroyed or added while the game runs changes
// alone, and a group not yet switched on is not built until it is.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/engine.h"

namespace coal {
namespace {

SceneObject* prop(Engine& e, SceneObject* parent, const char* name, Vec3 at) {
    SceneObject* o = e.create(name, parent);
    o->position = at;
    o->addBox({2, 4, 2}, {0, 2, 0});
    return o;
}

void buildYard(Engine& e) {
    SceneObject* ground = e.create("Ground");
    ground->position = {0, -0.5f, 0};
    ground->addBox({200, 1, 200});
    SceneObject* world = e.create("World");
    SceneObject* scenery = e.create("Scenery", world);
    e.gatherSolids(*scenery);
    prop(e, scenery, "Shed", {0, 0, 0});
    SceneObject* row = e.create("Row", scenery);  // a group object with no collider of its own
    row->position = {5, 0, 0};
    SceneObject* post = prop(e, row, "Post", {0, 0, 0});
    SceneObject* sign = e.create("Sign", post);  // a piece of the post, solid of its own
    sign->position = {0, 4, 0};
    sign->addBox({3, 1, 0.2f}, {0, 0.5f, 0});
    SceneObject* other = e.create("Other Scenery", world);
    e.gatherSolids(*other);
    other->setActive(false);
    prop(e, other, "Wall", {-10, 0, 0});
}

class SolidGroupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path = std::filesystem::temp_directory_path() /
               ("coal-group-test-" + std::to_string(::getpid()) + ".db");
        EngineConfig c;
        c.storePath = path;
        engine = std::make_unique<Engine>(std::vector<SceneDef>{{"Yard", &buildYard}}, c);
        engine->launch();
        engine->runFrame();
    }
    void TearDown() override {
        engine.reset();
        for (auto suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path.string() + suffix);
    }
    // What a ray straight down at (x, 0) meets first, by name.
    std::string down(float x, float y = 10) const {
        SceneObject* hit = nullptr;
        engine->rayCast({x, y, 0}, {0, -1, 0}, 30, &hit);
        return hit ? hit->name : "nothing";
    }
    SceneObject& find(const char* name) const { return *engine->findByName(name); }

    std::unique_ptr<Engine> engine;
    std::filesystem::path path;
};

TEST_F(SolidGroupTest, EachPropIsNamedAndTheGroupIsOneBody) {
    EXPECT_EQ(down(0), "Shed");
    EXPECT_EQ(down(5), "Sign");
    EXPECT_EQ(down(5, 4.5f), "Post");
    EXPECT_EQ(down(20), "Ground");
    const phys::BodyId body = engine->physics().bodyOf(find("Shed").collider()->shape);
    EXPECT_NE(body, 0u);
    EXPECT_EQ(engine->physics().bodyOf(find("Post").collider()->shape), body);
    EXPECT_EQ(engine->physics().bodyOf(find("Sign").collider()->shape), body);
}

TEST_F(SolidGroupTest, APropSwitchedOffMovedOrDestroyedChangesAlone) {
    find("Post").setActive(false);
    EXPECT_EQ(down(5), "Ground") << "the post and the sign on it are switched off together";
    EXPECT_EQ(down(0), "Shed");
    find("Post").setActive(true);
    EXPECT_EQ(down(5), "Sign");

    find("Row").position = {12, 0, 0};  // a group object moves the props under it
    engine->runFrame();
    EXPECT_EQ(down(5), "Ground");
    EXPECT_EQ(down(12), "Sign");
    EXPECT_EQ(down(12, 4.5f), "Post");

    engine->destroy(find("Shed"));
    engine->runFrame();
    EXPECT_EQ(down(0), "Ground") << "a destroyed prop stops colliding";
    EXPECT_EQ(down(12), "Sign") << "and the rest of the group stays";

    SceneObject* added = prop(*engine, engine->findByName("Scenery"), "Shed2", {30, 0, 0});
    engine->commitPhysics(*added);
    EXPECT_EQ(down(30), "Shed2") << "a prop made while the game runs joins the group";
}

TEST_F(SolidGroupTest, AGroupSwitchedOnLaterIsBuiltThen) {
    SceneObject& wall = find("Wall");
    EXPECT_EQ(wall.collider()->shape, 0u) << "not built while its group is off";
    EXPECT_EQ(down(-10), "Ground");
    find("Other Scenery").setActive(true);
    EXPECT_NE(wall.collider()->shape, 0u);
    EXPECT_EQ(down(-10), "Wall");
    find("Other Scenery").setActive(false);
    EXPECT_EQ(down(-10), "Ground");
    find("Other Scenery").setActive(true);
    EXPECT_EQ(down(-10), "Wall");
}

}  // namespace
}  // namespace coal
