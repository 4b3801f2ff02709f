// The vehicles' looks: however many pieces dress a vehicle, picking any of them names the
// vehicle (the game's `show at` and the pointer see one thing), and they are drawn from the
// shared unit shapes, so a vehicle costs no draw call of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "frontend/level_selection.h"
#include "platform/draw_list.h"
#include "platform/engine.h"
#include "scenes/scenes.h"
#include "tests/unit/trace_lines.h"

namespace coal::game {
namespace {

const SceneObject* vehicleAbove(const SceneObject* o) {
    for (const SceneObject* p = o->parent(); p; p = p->parent())
        if (p->vehicle) return p;
    return nullptr;
}

struct LevelCase {
    int level, scene;
    const char* what;
};

TEST(VehicleLook, EveryPieceNamesItsVehicleAndUsesTheSharedShapes) {
    const LevelCase levels[] = {
        {1, 4, "the truck"},
        {5, 5, "the mining machine"},
        {7, 5, "the dumper"},
        {9, 4, "the excavator"},
    };
    for (const LevelCase& l : levels) {
        test::TraceLines trace;
        EngineConfig c;
        c.storePath = std::filesystem::temp_directory_path() /
                      ("coal-vehicle-look-test-" + std::to_string(::getpid()) + ".db");
        c.trace = &trace;
        c.drawn = true;
        {
            Engine e(sceneTable(), c);
            e.launch();
            e.runFrame();
            LevelSelection::levelNumber = l.level;
            e.requestScene(l.scene);
            for (int i = 0; i < 300; ++i)
                e.runFrame();
            size_t pieces = 0;
            e.forEachObject([&](SceneObject& o) {
                if (!o.visual || !vehicleAbove(&o)) return;
                ++pieces;
                EXPECT_NE(o.visual->shape, Shape::Mesh)
                    << l.what << ": " << o.name << " is a mesh of its own, a draw call of its own";
            });
            EXPECT_GT(pieces, 60u) << l.what << " is not dressed";
            DrawList list;
            list.build(e, {1280, 720});
            // What the look builds (its pieces, the holders of its hinges, rams and wheels) is
            // never what a pick names; the game's own objects on a vehicle (a load of coal,
            // the fumes, the way-point arrow) may be.
            static const std::set<std::string_view> kLook = {"Part",
                                                             "Tyre",
                                                             "Rim",
                                                             "WheelFrontLeft",
                                                             "WheelFrontRight",
                                                             "WheelRearLeft",
                                                             "WheelRearRight",
                                                             "SteeringColumn",
                                                             "SteeringWheel",
                                                             "Driver",
                                                             "LeftArm",
                                                             "RightArm",
                                                             "DumpBed",
                                                             "TruckBed",
                                                             "RamBarrel",
                                                             "RamRod",
                                                             "House",
                                                             "Boom",
                                                             "Stick",
                                                             "Bucket",
                                                             "RotorDrum"};
            for (const SceneObject* o : list.objects())
                if (vehicleAbove(o)) {
                    EXPECT_FALSE(kLook.count(o->name))
                        << l.what << ": picking " << o->name << " names it, not its vehicle";
                }
        }
        for (auto s : {"", "-wal", "-shm"})
            std::filesystem::remove(c.storePath.string() + s);
    }
}

}  // namespace
}  // namespace coal::game
