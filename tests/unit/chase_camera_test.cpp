// The chase camera's rule, frame by frame against a real physics world: the eye is never inside
// a box put between it and the vehicle and always sees the vehicle past it; after an orbit it
// comes back behind the vehicle by itself.
#include "platform/chase_camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace coal {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kPi = 3.14159265358979f;

struct Box {
    Vec3 at, size;
    bool contains(Vec3 p, float margin) const {
        return std::fabs(p.x - at.x) < size.x / 2 + margin &&
               std::fabs(p.y - at.y) < size.y / 2 + margin &&
               std::fabs(p.z - at.z) < size.z / 2 + margin;
    }
};

class ChaseCameraTest : public ::testing::Test {
  protected:
    void SetUp() override { fresh(); }
    // A world of the ground and the vehicle only, and a rig that has seen nothing yet.
    void fresh() {
        world = std::make_unique<phys::World>();
        boxes.clear();
        rig = ChaseRig{};
        // The ground, top at y = 0, and the vehicle's own body, which the casts pass through.
        phys::ShapeDesc ground;
        ground.size = {400, 1, 400};
        world->addShape(world->addBody(phys::Motion::Static, {{0, -0.5f, 0}, {}}), ground);
        car = world->addBody(phys::Motion::Kinematic, {{0, 0.8f, 0}, {}});
        phys::ShapeDesc chassis;
        chassis.size = {2.4f, 1.6f, 6};
        world->addShape(car, chassis);
        target.id = ObjectId{1, 1};
        target.body = car;
    }
    void wall(Vec3 at, Vec3 size) {
        phys::ShapeDesc d;
        d.size = size;
        world->addShape(world->addBody(phys::Motion::Static, {at, {}}), d);
        boxes.push_back({at, size});
    }
    phys::Pose frame(float headingDegrees, Vec3 at = {}) {
        target.pose = {at, Quat::axisAngle({0, 1, 0}, headingDegrees * kPi / 180)};
        return rig.follow(world.get(), target, offset, aim, input, kDt);
    }
    // Fails when the eye is inside a box (with the near plane's clearance) or when something
    // stands between the eye and the vehicle.
    void expectClear(const phys::Pose& eye, const char* what) {
        for (const Box& b : boxes)
            ASSERT_FALSE(b.contains(eye.position, 0.2f))
                << what << ": the eye at " << eye.position.x << "," << eye.position.y << ","
                << eye.position.z << " is inside a wall";
        const Vec3 pivot = target.pose.position + Vec3{0, ChaseRig::kPivotHeight, 0};
        const Vec3 to = pivot - eye.position;
        auto hit = world->rayCast(eye.position, to.normalized(), to.length(), car);
        ASSERT_FALSE(hit) << what << ": a wall stands between the eye and the vehicle";
    }

    std::unique_ptr<phys::World> world;
    phys::BodyId car = 0;
    ChaseRig rig;
    ChaseRig::Target target;
    ViewInput input;
    Vec3 offset = Camera{}.offset, aim = Camera{}.aim;
    std::vector<Box> boxes;
};

TEST_F(ChaseCameraTest, WithNothingInTheWayTheEyeSitsBehindAtTheFullOffset) {
    phys::Pose eye;
    for (int i = 0; i < 60; ++i)
        eye = frame(0);
    EXPECT_NEAR(eye.position.z, offset.z, 0.01f);
    EXPECT_NEAR(eye.position.y, offset.y, 0.01f);
    EXPECT_FALSE(rig.pulledIn());
    // It looks forward, at the aim ahead of the vehicle.
    EXPECT_GT(eye.rotation.rotate({0, 0, 1}).z, 0.9f);
}

TEST_F(ChaseCameraTest, ABoxBetweenTheVehicleAndTheEyePullsTheEyeInFrontOfIt) {
    // Walls behind, behind and to one side, low over the roof and a tunnel's ceiling, each in a
    // world of its own: the eye stays clear of all of them in the very first frame and after.
    struct Case {
        const char* what;
        Vec3 at, size;
    };
    const Case cases[] = {
        {"a wall straight behind", {0, 3, -6}, {12, 6, 0.6f}},
        {"a thick block behind", {0, 4, -9}, {6, 8, 4}},
        {"a corner behind to the left", {-1.2f, 3, -7}, {3, 6, 3}},
        {"a low ceiling", {0, 3.6f, -4}, {10, 0.5f, 16}},
    };
    for (const Case& c : cases) {
        fresh();
        wall(c.at, c.size);
        for (int i = 0; i < 90; ++i)
            ASSERT_NO_FATAL_FAILURE(expectClear(frame(0), c.what));
        EXPECT_TRUE(rig.pulledIn()) << c.what;
    }
}

TEST_F(ChaseCameraTest, AThinBarJustOffTheWayStillKeepsTheEyeItsClearanceAway) {
    // A bar across the way a hand's breadth above where the eye would sit: a ray along the
    // middle of the way passes under it, but the eye's sphere would not.
    const Vec3 want = offset;
    const Box bar{want + Vec3{0, 0.3f, 0}, {6, 0.1f, 0.1f}};
    wall(bar.at, bar.size);
    phys::Pose eye;
    for (int i = 0; i < 90; ++i)
        eye = frame(0);
    EXPECT_TRUE(rig.pulledIn());
    // The nearest point of the bar to the eye.
    const Vec3 p = eye.position;
    const Vec3 near{std::clamp(p.x, bar.at.x - bar.size.x / 2, bar.at.x + bar.size.x / 2),
                    std::clamp(p.y, bar.at.y - bar.size.y / 2, bar.at.y + bar.size.y / 2),
                    std::clamp(p.z, bar.at.z - bar.size.z / 2, bar.at.z + bar.size.z / 2)};
    EXPECT_GE((p - near).length(), ChaseRig::kRadius - 0.02f)
        << "the eye should keep its clearance from the bar";
    ASSERT_NO_FATAL_FAILURE(expectClear(eye, "a thin bar"));
}

TEST_F(ChaseCameraTest, ReversingIntoAWallOrTurningBesideOneNeverPutsTheEyeInside) {
    wall({0, 4, -20}, {30, 8, 1});
    wall({6, 4, -10}, {1, 8, 20});
    // Backing up to the wall at walking pace.
    for (int i = 0; i < 600; ++i)
        ASSERT_NO_FATAL_FAILURE(
            expectClear(frame(0, {0, 0, -0.02f * static_cast<float>(i)}), "backing up"));
    // Turning on the spot in the corner, a full turn.
    for (int i = 0; i < 720; ++i)
        ASSERT_NO_FATAL_FAILURE(
            expectClear(frame(0.5f * static_cast<float>(i), {1, 0, -14}), "turning"));
}

TEST_F(ChaseCameraTest, TheHeadingIsFollowedWithALag) {
    for (int i = 0; i < 30; ++i)
        frame(0);
    // The vehicle turns a quarter at once: the eye does not jump round with it...
    phys::Pose eye = frame(90);
    EXPECT_LT(eye.position.z, -10.0f) << "still mostly behind the old heading";
    EXPECT_GT(eye.position.x, -2.0f);
    // ...but is behind the new heading within a second or two.
    for (int i = 0; i < 120; ++i)
        eye = frame(90);
    EXPECT_NEAR(eye.position.x, offset.z, 0.05f);
    EXPECT_NEAR(eye.position.z, 0, 0.05f);
}

TEST_F(ChaseCameraTest, AnOrbitHoldsWhileDraggedAndReturnsBehindAfterwards) {
    for (int i = 0; i < 30; ++i)
        frame(0);
    // A drag of 120 degrees to the right and a little down: the view turns right, so the eye
    // swings round to the vehicle's left and a little up.
    for (int i = 0; i < 12; ++i) {
        input.orbitYaw += 10;
        input.orbitPitch += 1;
        frame(0);
    }
    phys::Pose eye = frame(0);
    EXPECT_LT(eye.position.x, -5.0f) << "the eye has swung round to the vehicle's side";
    EXPECT_GT(eye.position.z, 0.0f);
    EXPECT_GT(eye.position.y, offset.y);
    // Held a moment after the drag, the view stays where the player put it.
    for (int i = 0; i < 60; ++i)
        eye = frame(0);
    EXPECT_LT(eye.position.x, -5.0f);
    // Then it comes back behind by itself.
    for (int i = 0; i < 300; ++i)
        eye = frame(0);
    EXPECT_NEAR(eye.position.x, 0, 0.05f);
    EXPECT_NEAR(eye.position.z, offset.z, 0.05f);
    EXPECT_NEAR(rig.orbitYaw(), 0, 0.01f);
}

TEST_F(ChaseCameraTest, TheCabViewSitsInTheSeatAndLooksAhead) {
    target.hasSeat = true;
    target.seat = {-0.4f, 1.6f, 1.8f};
    input.cab = true;
    const phys::Pose eye = frame(90, {10, 0, 0});
    // The seat in the vehicle's frame, turned with it: ahead is +x now.
    EXPECT_NEAR(eye.position.x, 10 + 1.8f - 0.12f, 0.05f);
    EXPECT_NEAR(eye.position.z, 0.4f, 0.05f);
    EXPECT_GT(eye.rotation.rotate({0, 0, 1}).x, 0.95f);
    // Switched back, the chase is behind again.
    input.cab = false;
    EXPECT_LT(frame(90, {10, 0, 0}).position.x, 5.0f);
}

}  // namespace
}  // namespace coal
