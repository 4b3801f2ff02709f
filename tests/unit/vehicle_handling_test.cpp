// How the game's vehicles drive on flat ground: how quickly they pull away, how fast they go,
// how they slow down off the throttle and on the brake, and how the steering eases with speed.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "platform/physics.h"
#include "scenes/scene_parts.h"

namespace coal {
namespace {

constexpr float kDt = 0.02f;  // the game's physics step
constexpr float kKmh = 1 / 3.6f;

struct Rig {
    phys::World w;
    phys::BodyId body = 0;
    phys::VehicleId vehicle = 0;

    // `weightAt` >= 0 puts the vehicle's weight that high instead of where the handling does.
    Rig(game::Handling kind, float mass, Vec3 chassis, float weightAt = -1) {
        phys::BodyId ground = w.addBody(phys::Motion::Static, {{0, -0.5f, 0}, {}});
        phys::ShapeDesc g;
        g.size = {4000, 1, 4000};
        w.addShape(ground, g);
        body = w.addBody(phys::Motion::Dynamic, {{0, 0.3f, 0}, {}}, mass);
        phys::ShapeDesc c;
        c.size = chassis;
        c.center = {0, 0.8f + chassis.y / 2, 0};
        w.addShape(body, c);
        phys::VehicleDesc d;
        d.wheels.assign(std::begin(game::kWheels), std::end(game::kWheels));
        game::applyHandling(d, kind);
        if (weightAt >= 0) d.centreOfMassHeight = weightAt;
        vehicle = w.addVehicle(body, d);
        run(1, 0, 0, 1);  // settle on the suspension
    }
    float speed() const { return w.vehicleSpeed(vehicle); }
    // Holds the inputs for `seconds`; returns the seconds taken until `done` held (or -1).
    template <class Done>
    float until(float throttle, float brake, float steer, float seconds, Done done) {
        w.setVehicleInput(vehicle, throttle, brake, steer);
        for (int i = 0; i * kDt < seconds; ++i) {
            w.step(kDt);
            if (done()) return static_cast<float>(i + 1) * kDt;
        }
        return -1;
    }
    void run(float throttle, float brake, float steer, float seconds) {
        until(throttle, brake, steer, seconds, [] { return false; });
    }
    float reach(float kmh) {
        return until(1, 0, 0, 60, [&] { return speed() >= kmh * kKmh; });
    }
    float yaw() const {
        const Vec3 f = w.pose(body).rotation.rotate({0, 0, 1});
        return std::atan2(f.x, f.z);
    }
};

Rig truck() {
    return Rig(game::Handling::Truck, 6000, {2.4f, 1.6f, 6});
}

TEST(VehicleHandling, TheTruckPullsAwayBriskly) {
    Rig r = truck();
    const float t = r.reach(50);
    EXPECT_GT(t, 3) << "a loaded truck is no sports car";
    EXPECT_LT(t, 8) << "from standing to 50 km/h";
}

TEST(VehicleHandling, OffTheThrottleAVehicleRollsToAStop) {
    Rig r = truck();
    ASSERT_GT(r.reach(50), 0);
    const float t = r.until(0, 0, 0, 30, [&] { return r.speed() < 0.05f; });
    EXPECT_GT(t, 6) << "it coasts a while, it does not stop dead";
    EXPECT_LT(t, 16) << "let go at 50 km/h, it stands within about 15 s";
    const Vec3 at = r.w.pose(r.body).position;
    r.run(0, 0, 0, 5);
    EXPECT_LT((r.w.pose(r.body).position - at).length(), 0.05f) << "and then it stays";
}

TEST(VehicleHandling, TheBrakeStopsItInAboutThreeSeconds) {
    Rig r = truck();
    ASSERT_GT(r.reach(50), 0);
    const float t = r.until(0, 1, 0, 10, [&] { return r.speed() < 0.05f; });
    EXPECT_GT(t, 1.5f);
    EXPECT_LT(t, 4);
}

TEST(VehicleHandling, ReversingStopsWhenLetGo) {
    Rig r = truck();
    r.run(-1, 0, 0, 4);
    EXPECT_LT(r.speed(), -2) << "the throttle reversed drives it backwards";
    EXPECT_GT(r.speed(), -5.5f) << "no faster than a reversing truck goes";
    const float t = r.until(0, 0, 0, 10, [&] { return r.speed() > -0.05f; });
    EXPECT_GT(t, 0);
    EXPECT_LT(t, 6);
}

struct TopCase {
    const char* name;
    game::Handling kind;
    float mass;
    Vec3 chassis;
    float minKmh, maxKmh;  // flat out after 40 s
};

class VehicleTopSpeed : public ::testing::TestWithParam<TopCase> {};

TEST_P(VehicleTopSpeed, EachKindHasItsOwnTopSpeed) {
    const TopCase& c = GetParam();
    Rig r(c.kind, c.mass, c.chassis);
    r.run(1, 0, 0, 40);
    EXPECT_GE(r.speed() / kKmh, c.minKmh) << c.name;
    EXPECT_LE(r.speed() / kKmh, c.maxKmh) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, VehicleTopSpeed,
    ::testing::Values(TopCase{"truck", game::Handling::Truck, 6000, {2.4f, 1.6f, 6}, 70, 82},
                      TopCase{"dumper", game::Handling::Dumper, 9000, {2.6f, 1.8f, 7}, 50, 60},
                      TopCase{"excavator", game::Handling::Excavator, 12000, {3, 2, 5}, 10, 15},
                      TopCase{"miner", game::Handling::Miner, 12000, {2.8f, 2, 6}, 9, 13}),
    [](const auto& p) { return std::string(p.param.name); });

// Full lock held at a steady speed: degrees of heading a second.
float turnRate(float kmh) {
    Rig r = truck();
    if (r.reach(kmh) < 0) return 0;
    // Hold the speed with the throttle share that keeps it, and steer full right.
    float before = r.yaw();
    float turned = 0;
    for (int i = 0; i < 100; ++i) {
        const float throttle = r.speed() < kmh * kKmh ? 1.0f : 0.0f;
        r.w.setVehicleInput(r.vehicle, throttle, 0, 1);
        r.w.step(kDt);
        float now = r.yaw(), d = now - before;
        if (d > 3.14159f) d -= 6.28318f;
        if (d < -3.14159f) d += 6.28318f;
        turned += d;
        before = now;
    }
    return turned / 2 * 57.29578f;
}

TEST(VehicleHandling, SteeringEasesWithSpeed) {
    const float slow = turnRate(18), fast = turnRate(60);
    EXPECT_GT(slow, 15) << "it still turns round a corner at 18 km/h";
    EXPECT_LT(slow, 35) << "but not twitchily";
    EXPECT_GT(fast, 5);
    EXPECT_LT(fast, 22) << "at speed the same lock turns it gently";
}

// Tipped well onto its side and let go, a truck whose weight sits at its wheels' bottoms stands
// up again by itself; with the game's handling its weight acts a metre up and it falls over, as
// a truck does, for the recovery to put it back on its wheels.
TEST(VehicleHandling, ATippedTruckFallsOverRatherThanRightingItself) {
    struct Case {
        float weightAt;  // < 0: where the game's handling puts it
        bool standsUp;
    };
    for (const Case c : {Case{0, true}, Case{-1, false}}) {
        SCOPED_TRACE(c.weightAt);
        Rig r(game::Handling::Truck, 6000, {2.4f, 1.6f, 6}, c.weightAt);
        r.w.setPose(r.body, {{0, 1.2f, 0}, Quat::axisAngle({0, 0, 1}, 1.0f)});  // 57 degrees
        r.run(0, 0, 0, 4);
        const float up = r.w.pose(r.body).rotation.rotate({0, 1, 0}).y;
        if (c.standsUp)
            EXPECT_GT(up, 0.95f) << "back on its wheels";
        else
            EXPECT_LT(up, 0.3f) << "on its side";
    }
}

}  // namespace
}  // namespace coal
