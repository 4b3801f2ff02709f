// One physics step of a small course: a truck circling on a ground box through four
// checkpoint triggers, and a ray cast onto it. The step also counts Bullet's heap
// allocations, which must stay at zero once the course has been driven round.
#include <LinearMath/btAlignedAllocator.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/physics.h"

namespace {

using namespace coal;
using namespace coal::phys;

constexpr float kDt = 1.0f / 50.0f;

size_t gBulletAllocs = 0;
void* countingAlloc(size_t size) {
    ++gBulletAllocs;
    return std::malloc(size);
}
void countingFree(void* p) {
    std::free(p);
}

ShapeDesc box(Vec3 size, Vec3 center = {}, bool trigger = false) {
    ShapeDesc d;
    d.size = size;
    d.center = center;
    d.trigger = trigger;
    return d;
}

struct Course {
    World world;
    BodyId truck = 0;
    VehicleId vehicle = 0;

    Course() {
        BodyId ground = world.addBody(Motion::Static, {{0, -0.5f, 0}, {}});
        world.addShape(ground, box({400, 1, 400}));
        // Throttle 0.5 and steer 0.5 drive a circle of about 11 m round (11, -1.3).
        const Vec3 gates[] = {{0.2f, 1, -1.3f}, {22, 1, -1.3f}, {11, 1, 9.6f}, {11, 1, -12.2f}};
        for (const Vec3& g : gates) {
            BodyId gate = world.addBody(Motion::Static, {g, {}});
            world.addShape(gate, box({6, 4, 6}, {}, true));
        }
        truck = world.addBody(Motion::Dynamic, {{0, 1, 0}, {}}, 1500);
        world.addShape(truck, box({2, 0.8f, 4.4f}, {0, 0.3f, 0}));
        VehicleDesc d;
        d.wheels = {
            {-0.9f, -0.2f, 1.5f}, {0.9f, -0.2f, 1.5f}, {-0.9f, -0.2f, -1.5f}, {0.9f, -0.2f, -1.5f}};
        vehicle = world.addVehicle(truck, d);
        world.setVehicleInput(vehicle, 0.5f, 0, 0.5f);
        for (int i = 0; i < 1000; ++i)
            world.step(kDt);  // a few laps: every buffer has grown
    }
};

void BM_PhysicsStepVehicleCourse(benchmark::State& state) {
    Course course;
    size_t events = 0;
    gBulletAllocs = 0;
    btAlignedAllocSetCustom(countingAlloc, countingFree);
    for (auto _ : state) {
        course.world.step(kDt);
        events += course.world.triggerEvents().size();
        benchmark::DoNotOptimize(events);
    }
    btAlignedAllocSetCustom(nullptr, nullptr);
    state.counters["bullet_allocs_per_step"] =
        benchmark::Counter(double(gBulletAllocs), benchmark::Counter::kAvgIterations);
    state.counters["trigger_events_per_step"] =
        benchmark::Counter(double(events), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsStepVehicleCourse);

void BM_PhysicsRayCastDown(benchmark::State& state) {
    Course course;
    const Vec3 down{0, -1, 0};
    float x = 0;
    for (auto _ : state) {
        auto hit = course.world.rayCast({x, 10, 3}, down, 50);
        benchmark::DoNotOptimize(hit);
        x = x > 20 ? 0 : x + 0.37f;
    }
}
BENCHMARK(BM_PhysicsRayCastDown);

}  // namespace
