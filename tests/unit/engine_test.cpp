// The engine core driven frame by frame: lifecycle, delayed calls, sequences, faults, scenes,
// statics, tweens, naming and the main-thread rule.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine.h"

namespace coal {
namespace {

struct Lines : TraceSink {
    std::vector<std::string> all;
    void line(uint64_t frame, std::string_view kind, std::string_view text) override {
        all.push_back(std::to_string(frame) + " " + std::string(kind) + " " + std::string(text));
    }
    bool has(const std::string& l) const {
        return std::find(all.begin(), all.end(), l) != all.end();
    }
    int count(const std::string& needle) const {
        int n = 0;
        for (auto& l : all)
            n += l.find(needle) != std::string::npos;
        return n;
    }
};

// Records its hooks and offers operations of every kind.
class Probe : public Behaviour {
    COAL_BEHAVIOUR(Probe)
  public:
    ObjRef target;
    ObjArray items;
    SoundRef beep;
    int32_t value = 0;
    static inline int32_t shared = 7;
    static inline Ref<Probe> instance;
    static inline std::vector<std::string>* journal = nullptr;

    void note(const std::string& s) {
        if (journal) journal->push_back(object().name + ":" + s);
    }
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onStart() override {
        instance = this;
        note("start");
    }
    void onFrame() override { ++value; }
    void Ping() { note("ping"); }
    void Pong() { note("pong"); }
    void Reschedule() {
        note("re");
        invoke("Ping", 0);
    }
    void UseTarget() {
        target->setActive(false);
        note("after");
    }
    void UseItem() { items[3].setActive(true); }
    void Beep() { beep->play(); }
    Sequence Steps() {
        note("s1");
        co_await waitSeconds(1);
        note("s2");
        co_await waitRealSeconds(1);
        note("s3");
    }
    void Moved() { note("moved"); }
    void Unlisted() {}  // left out of the descriptor
};

COAL_DESCRIBE(Probe,
              (std::vector<FieldInfo>{COAL_FIELD(Probe, target), COAL_FIELD(Probe, items),
                                      COAL_FIELD(Probe, beep), COAL_FIELD(Probe, value),
                                      COAL_STATIC(Probe, shared, 7), COAL_STATIC(Probe, instance)}),
              (std::vector<OpInfo>{COAL_OP(Probe, Ping), COAL_OP(Probe, Pong),
                                   COAL_OP(Probe, Reschedule), COAL_OP(Probe, UseTarget),
                                   COAL_OP(Probe, UseItem), COAL_OP(Probe, Beep),
                                   COAL_OP(Probe, Steps), COAL_OP(Probe, Moved)}));

std::function<void(Engine&)> sceneA, sceneB;
void buildA(Engine& e) {
    sceneA(e);
}
void buildB(Engine& e) {
    sceneB(e);
}

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Probe::journal = &journal;
        sceneA = [](Engine&) {};
        sceneB = [](Engine&) {};
        path = std::filesystem::temp_directory_path() /
               ("coal-engine-test-" + std::to_string(::getpid()) + ".db");
        std::filesystem::remove(path);
    }
    void TearDown() override {
        engine.reset();
        Probe::journal = nullptr;
        for (auto suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path.string() + suffix);
    }
    Engine& launch() {
        EngineConfig c;
        c.trace = &lines;
        c.storePath = path;
        engine = std::make_unique<Engine>(std::vector<SceneDef>{{"A", &buildA}, {"B", &buildB}}, c);
        engine->launch();
        return *engine;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->runFrame();
    }
    Probe* live() { return Probe::instance.get(); }

    std::unique_ptr<Engine> engine;
    Lines lines;
    std::vector<std::string> journal;
    std::filesystem::path path;
};

TEST_F(EngineTest, LifecycleRunsOnlyForActiveObjectsAndStartsBeforeTheFirstFrame) {
    sceneA = [](Engine& e) {
        e.add<Probe>(*e.create("on"));
        SceneObject* off = e.create("off");
        e.add<Probe>(*off);
        off->setActive(false);
    };
    launch();
    EXPECT_EQ(journal, (std::vector<std::string>{"on:create", "on:enable"}));
    frames(1);
    EXPECT_EQ(journal.back(), "on:start");
    EXPECT_EQ(live()->value, 1);  // its first frame ran after its start

    journal.clear();
    engine->findByName("off")->setActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"off:create", "off:enable"}));
    frames(1);
    EXPECT_EQ(journal.back(), "off:start");
    engine->findByName("off")->setActive(false);
    EXPECT_EQ(journal.back(), "off:disable");
}

TEST_F(EngineTest, DelayedCallsFireOnTheFrameThatReachesTheirTimeInOrder) {
    sceneA = [](Engine& e) { e.add<Probe>(*e.create("p")); };
    launch();
    frames(1);  // game time 1/60
    live()->invoke("Pong", 3);
    live()->invoke("Ping", 3);  // same due time: first scheduled first
    journal.clear();
    frames(179);  // game time 180/60 = 3 s: one frame short of 3 s after scheduling
    EXPECT_TRUE(journal.empty());
    frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"p:pong", "p:ping"}));
}

TEST_F(EngineTest, CallsScheduledByMemberShareTheQueueAndMustBeDescribed) {
    sceneA = [](Engine& e) { e.add<Probe>(*e.create("p")); };
    launch();
    frames(1);
    live()->invoke<&Probe::Pong>(1);
    live()->invoke("Ping", 1);
    live()->startSequence<&Probe::Steps>();
    EXPECT_EQ(journal.back(), "p:s1");
    journal.clear();
    frames(60);
    EXPECT_EQ(journal, (std::vector<std::string>{"p:pong", "p:ping", "p:s2"}));
    try {
        live()->invoke<&Probe::Unlisted>(1);
        ADD_FAILURE() << "an operation missing from the descriptor was scheduled";
    } catch (const ConfigFault& f) {
        EXPECT_STREQ(f.what(),
                     "Probe schedules an operation its descriptor does not list: add it with "
                     "COAL_OP");
    }
}

TEST_F(EngineTest, TimeScaleZeroHoldsDelayedCallsAndGameWaitsButNotRealWaits) {
    sceneA = [](Engine& e) { e.add<Probe>(*e.create("p")); };
    launch();
    frames(1);
    live()->invoke("Ping", 0.5);
    live()->startSequence("Steps");
    EXPECT_EQ(journal.back(), "p:s1");  // the first steps run at once
    engine->setTimeScale(0);
    frames(120);
    EXPECT_EQ(journal.back(), "p:s1");
    engine->setTimeScale(1);
    frames(60);
    EXPECT_EQ(journal.back(), "p:s2");
    engine->setTimeScale(0);
    frames(61);  // the real-time wait goes on while the game is frozen
    EXPECT_EQ(journal.back(), "p:s3");
    EXPECT_TRUE(lines.has("1 timescale 0"));
}

TEST_F(EngineTest, ACallScheduledWhileCallsFireWaitsForTheNextFrame) {
    sceneA = [](Engine& e) { e.add<Probe>(*e.create("p")); };
    launch();
    frames(1);
    live()->invoke("Reschedule", 0);
    journal.clear();
    frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"p:re"}));
    frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"p:re", "p:ping"}));
}

TEST_F(EngineTest, DelayedCallsFireWhileInactiveAndEndWithTheirScene) {
    sceneA = [](Engine& e) { e.add<Probe>(*e.create("p")); };
    launch();
    frames(1);
    live()->invoke("Ping", 0.1);
    live()->invoke("Pong", 1);
    live()->startSequence("Steps");
    engine->findByName("p")->setActive(false);
    journal.clear();
    frames(10);
    EXPECT_EQ(journal, (std::vector<std::string>{"p:ping"}));
    engine->requestScene(1);
    frames(1);
    EXPECT_TRUE(lines.has("12 scene 1 \"B\""));
    EXPECT_FALSE(Probe::instance);  // gone with its scene
    frames(200);
    EXPECT_EQ(journal, (std::vector<std::string>{"p:ping"}));
}

TEST_F(EngineTest, FaultsNameTheOperationAndTheMissingFieldAndTheGameGoesOn) {
    sceneA = [](Engine& e) {
        auto* p = e.add<Probe>(*e.create("p"));
        p->items = {e.create("i0")};
    };
    launch();
    frames(1);
    struct Case {
        const char* op;
        const char* line;
    } cases[] = {
        {"UseTarget", "1 fault Probe.UseTarget: Probe.target is empty"},
        {"UseItem", "1 fault Probe.UseItem: Probe.items[3] is out of range"},
        {"Beep", "1 fault Probe.Beep: Probe.beep is empty"},
    };
    for (const Case& c : cases) {
        engine->call(*live(), *Probe::info().op(c.op));
        EXPECT_TRUE(lines.has(c.line)) << c.op;
    }
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "p:after"), 0);  // the op stopped there
    engine->call(*live(), *Probe::info().op("Ping"));
    EXPECT_EQ(journal.back(), "p:ping");
}

TEST_F(EngineTest, AnUnsetInstanceFaults) {
    sceneA = [](Engine& e) { e.add<Probe>(*e.create("p")); };
    launch();
    engine->dispatch(nullptr, "Test", [] { Probe::instance->Ping(); });
    EXPECT_TRUE(lines.has("0 fault engine.Test: Probe.instance is not set"));
}

TEST_F(EngineTest, StaticsStartEveryRunAtTheirInitialValues) {
    sceneA = [](Engine& e) { e.add<Probe>(*e.create("p")); };
    launch();
    Probe::shared = 99;
    engine.reset();
    launch();
    EXPECT_EQ(Probe::shared, 7);
}

TEST_F(EngineTest, ASceneLoadReplacesTheSceneButKeepsObjectsKeptAlive) {
    sceneA = [](Engine& e) {
        SceneObject* keep = e.create("keep");
        e.keepAlive(*keep);
        e.create("temp", nullptr, "Truck");
    };
    sceneB = [](Engine& e) { e.create("b"); };
    launch();
    EXPECT_TRUE(lines.has("0 scene 0 \"A\""));
    engine->requestScene(1);
    EXPECT_EQ(engine->activeSceneName(), "A");  // loads at the end of the frame
    frames(1);
    EXPECT_EQ(engine->activeSceneName(), "B");
    EXPECT_NE(engine->findByName("keep"), nullptr);
    EXPECT_EQ(engine->findByName("temp"), nullptr);
    std::vector<SceneObject*> found;
    engine->findWithTag(Tag::of("Truck"), found);
    EXPECT_TRUE(found.empty());
    engine->requestScene(9);
    EXPECT_EQ(lines.count("scene 9 is not in the scene table"), 1);
}

TEST_F(EngineTest, TagSearchFindsOnlyActiveObjectsWithThatTag) {
    sceneA = [](Engine& e) {
        e.create("a", nullptr, "CheckPoints");
        e.create("b", nullptr, "CheckPoints")->setActive(false);
        e.create("c", nullptr, "Truck");
    };
    launch();
    std::vector<SceneObject*> found;
    engine->findWithTag(Tag::of("CheckPoints"), found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->name, "a");
}

TEST_F(EngineTest, SoundsAreNamedByTheFirstFieldThatRefersToThem) {
    sceneA = [](Engine& e) {
        SceneObject* s = e.create("Jingle");
        s->addSound("jingle");
        SceneObject* loose = e.create("Loose");
        loose->addSound("x");
        auto* p = e.add<Probe>(*e.create("p"));
        p->beep = s;
        p->items = {loose};
    };
    launch();
    engine->findByName("Jingle")->sound->play();
    engine->findByName("Loose")->sound->play();
    engine->findByName("Loose")->sound->stop();
    engine->findByName("Loose")->sound->stop();  // stopping a silent source is no event
    EXPECT_TRUE(lines.has("0 sound play Probe.beep"));
    EXPECT_TRUE(lines.has("0 sound play Probe.items[0]"));
    EXPECT_EQ(lines.count("sound stop"), 1);
}

TEST_F(EngineTest, TweensReachTheirTargetInGameTimeAndCallTheirCompletionOnce) {
    sceneA = [](Engine& e) { e.add<Probe>(*e.create("p")); };
    launch();
    frames(1);
    SceneObject& o = live()->object();
    engine->tweenMoveLocal(o, {-1687, 0, 0}, 0.5, live(), "Moved");
    frames(15);
    EXPECT_GT(o.position.x, -1687);
    EXPECT_LT(o.position.x, -843);  // eased: past half way at half time
    frames(15);
    EXPECT_FLOAT_EQ(o.position.x, -1687);
    frames(5);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "p:moved"), 1);
}

TEST_F(EngineTest, SceneObjectsUsedOffTheMainThreadAreAFault) {
    sceneA = [](Engine& e) { e.add<Probe>(*e.create("p")); };
    launch();
    SceneObject* p = engine->findByName("p");
    std::thread t([&] { engine->dispatch(p->find<Probe>(), "Off", [&] { p->setActive(false); }); });
    t.join();
    EXPECT_TRUE(lines.has("0 fault Probe.Off: scene object \"p\" used off the main thread"));
    EXPECT_TRUE(p->activeSelf());
}

}  // namespace
}  // namespace coal

namespace coal {
namespace {

// A vehicle that a scene builds held still (kinematic, controller off) stands until released,
// then drives on its wheels.
TEST_F(EngineTest, AVehicleBuiltHeldStillDrivesOnceReleased) {
    sceneA = [](Engine& e) {
        SceneObject* ground = e.create("Ground");
        ground->position = {0, -0.5f, 0};
        ground->addBox({400, 1, 400});
        SceneObject* truck = e.create("Truck", nullptr, "Truck");
        truck->position = {0, 1.2f, 0};
        truck->addBody(true, 6000);
        truck->addBox({2.5f, 1.5f, 6});
        phys::VehicleDesc d;
        d.wheels = {{-1.2f, -0.6f, 2}, {1.2f, -0.6f, 2}, {-1.2f, -0.6f, -2}, {1.2f, -0.6f, -2}};
        d.maxEngineForce = 30000;
        truck->addVehicle(d);
    };
    launch();
    SceneObject* truck = engine->findByName("Truck");
    ASSERT_NE(truck->vehicle->vehicle, 0u);
    truck->vehicle->throttle = 1;
    frames(120);
    EXPECT_NEAR(truck->position.z, 0, 1e-4);  // held: kinematic, controller off
    truck->body->setKinematic(false);
    truck->vehicle->setEnabled(true);
    frames(180);
    EXPECT_GT(truck->position.z, 5);
    EXPECT_NEAR(truck->position.x, 0, 0.5);
}

}  // namespace
}  // namespace coal

namespace coal {
namespace {

// A store file that is not a valid store is kept aside, said in one warning, and the game
// starts on defaults.
TEST_F(EngineTest, ABadStoreFileIsMovedAsideWithAWarningAndTheGameStartsOnDefaults) {
    {
        std::ofstream bad(path);
        bad << "not a settings store";
    }
    launch();
    EXPECT_EQ(lines.count("0 warning settings store "), 1);
    EXPECT_TRUE(std::filesystem::exists(path.string() + ".bad-1"));
    EXPECT_EQ(eng::storedInt("LevelUnlocked", 0), 0);
    eng::storeInt("LevelUnlocked", 3);
    EXPECT_TRUE(lines.has("0 store LevelUnlocked=3"));
    std::filesystem::remove(path.string() + ".bad-1");
}

}  // namespace
}  // namespace coal

namespace coal {
namespace {

// A scene replaced before its first frame never starts, and its waiting behaviours go with it.
TEST_F(EngineTest, ASceneReplacedBeforeItsFirstFrameNeverStarts) {
    sceneA = [](Engine& e) { e.add<Probe>(*e.create("a")); };
    sceneB = [](Engine& e) { e.add<Probe>(*e.create("b")); };
    launch();
    engine->requestScene(1);
    frames(2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:start"), 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "b:start"), 1);
    EXPECT_TRUE(lines.has("1 scene 1 \"B\""));
}

}  // namespace
}  // namespace coal
