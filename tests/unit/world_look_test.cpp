// The world's look: built only for an engine that is drawn, it changes nothing the game does, and
// a course shows the checkpoint to reach next and no other.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "frontend/level_selection.h"
#include "platform/draw_list.h"
#include "platform/engine.h"
#include "scenes/scenes.h"
#include "tests/unit/trace_lines.h"

namespace coal::game {
namespace {

struct Played {
    std::vector<std::string> trace;
    size_t dressed = 0;                   // objects with a look of their own or a lamp
    std::set<const SceneObject*> gates;   // checkpoints drawn in the last frame
    std::set<const SceneObject*> active;  // checkpoints active in the last frame
};

// Plays `level` (in level scene `scene`) from its start for `frames` frames, drawn or not.
Played play(int level, int scene, int frames, bool drawn) {
    Played p;
    test::TraceLines trace;
    EngineConfig c;
    c.storePath = std::filesystem::temp_directory_path() /
                  ("coal-world-look-test-" + std::to_string(::getpid()) + ".db");
    c.trace = &trace;
    c.drawn = drawn;
    {
        Engine e(sceneTable(), c);
        e.launch();
        e.runFrame();
        LevelSelection::levelNumber = level;
        e.requestScene(scene);
        for (int i = 0; i < frames; ++i)
            e.runFrame();
        const Tag checkpoint = Tag::of("CheckPoints");
        e.forEachObject([&](SceneObject& o) {
            if (o.visual || o.light) ++p.dressed;
            if (o.tag == checkpoint && o.activeInHierarchy()) p.active.insert(&o);
        });
        DrawList list;
        list.build(e, {1280, 720});
        for (const SceneObject* o : list.objects())
            if (o->tag == checkpoint) p.gates.insert(o);
    }
    p.trace = trace.all;
    for (auto s : {"", "-wal", "-shm"})
        std::filesystem::remove(c.storePath.string() + s);
    return p;
}

struct LevelCase {
    int level, scene;
    const char* what;
};

const LevelCase kLevels[] = {
    {1, 4, "a route on the surface"},
    {7, 5, "a route in the cave"},
    {5, 5, "the mining machine, on foot first"},
};

TEST(WorldLook, IsBuiltOnlyWhenDrawnAndLeavesTheTraceAsItWas) {
    for (const LevelCase& l : kLevels) {
        const Played headless = play(l.level, l.scene, 900, false);
        const Played drawn = play(l.level, l.scene, 900, true);
        EXPECT_EQ(headless.dressed, 0u) << l.what << ": a headless run built a look";
        EXPECT_GT(drawn.dressed, 100u) << l.what << ": a drawn run has no look";
        EXPECT_EQ(drawn.trace, headless.trace) << l.what << ": the look changed the trace";
    }
}

TEST(WorldLook, ACourseShowsOnlyTheCheckpointToReachNext) {
    for (const LevelCase& l : {kLevels[0], kLevels[1]}) {
        const Played drawn = play(l.level, l.scene, 900, true);
        ASSERT_EQ(drawn.active.size(), 1u) << l.what;
        EXPECT_EQ(drawn.gates, drawn.active) << l.what << ": the gate drawn is not the next one";
    }
}

}  // namespace
}  // namespace coal::game
