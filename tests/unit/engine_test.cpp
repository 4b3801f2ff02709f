// The engine core driven frame by frame: lifecycle, delayed calls, sequences, faults, scenes,
// statics, tweens, naming and the main-thread rule.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine.h"
#include "tests/unit/trace_lines.h"

namespace coal {
namespace {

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

// Counts its frame and physics hooks; with `target` empty each one faults, with `switchOff` set
// its frame hook switches that object off first.
class Flaky : public Behaviour {
    COAL_BEHAVIOUR(Flaky)
  public:
    ObjRef target;
    ObjRef switchOff;
    int32_t frames = 0, steps = 0;
    void onFrame() override {
        ++frames;
        if (SceneObject* o = switchOff.get()) o->setActive(false);
        (void)target->name;
    }
    void onPhysicsStep() override {
        ++steps;
        (void)target->name;
    }
};
COAL_DESCRIBE(Flaky,
              (std::vector<FieldInfo>{COAL_FIELD(Flaky, target), COAL_FIELD(Flaky, switchOff)}),
              (std::vector<OpInfo>{}));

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
    test::TraceLines lines;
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

// Four Flaky behaviours aimed at one anchor, a spare object, and a Probe after them (the next
// class's run).
void flakyScene(Engine& e) {
    SceneObject* anchor = e.create("anchor");
    e.create("spare");
    for (const char* n : {"f0", "f1", "f2", "f3"})
        e.add<Flaky>(*e.create(n))->target = anchor;
    e.add<Probe>(*e.create("p"));
}

std::vector<Flaky*> flakies(Engine& e) {
    std::vector<Flaky*> f;
    e.forEachBehaviour([&](Behaviour& b) {
        if (auto* x = dynamic_cast<Flaky*>(&b)) f.push_back(x);
    });
    return f;
}

// A hook that faults is reported with its class and hook, and the pass goes on: with the next
// behaviour of the same class, then the next class. A behaviour switched off by an earlier hook
// in the same pass is skipped from then on.
TEST_F(EngineTest, AFaultingHookStopsOnlyItselfAndAnObjectSwitchedOffMidPassIsSkipped) {
    sceneA = flakyScene;
    launch();
    std::vector<Flaky*> f = flakies(*engine);
    ASSERT_EQ(f.size(), 4u);
    frames(1);
    f[1]->target = nullptr;  // faults from now on, in both hooks
    const int32_t probeBefore = live()->value, stepsBefore = f[1]->steps;
    frames(10);
    for (Flaky* x : f)
        EXPECT_EQ(x->frames, 11) << x->object().name;
    EXPECT_EQ(f[1]->steps, f[0]->steps);
    EXPECT_EQ(f[2]->steps, f[0]->steps);
    EXPECT_GT(f[0]->steps, 0);
    EXPECT_EQ(live()->value, probeBefore + 10);  // the next class's run
    EXPECT_EQ(lines.count("fault Flaky.frame: Flaky.target is empty"), 10);
    EXPECT_EQ(lines.count("fault Flaky.physics-step: Flaky.target is empty"),
              f[1]->steps - stepsBefore);

    // f0 switches f3's object off during its hook: f3 does not run in that pass, f2 still does.
    f[0]->switchOff = &f[3]->object();
    frames(1);
    EXPECT_EQ(f[2]->frames, 12);
    EXPECT_EQ(f[3]->frames, 11);
}

// Wherever in its class's run a hook faults (first, last, every one, or after an earlier hook
// of the pass changed the world, so that the run looks at each behaviour before calling it),
// the run goes on with exactly the next behaviour, each fault is reported once, and the next
// class's run still comes.
TEST_F(EngineTest, AFaultAnywhereInARunSkipsOnlyThatOneHook) {
    struct Case {
        const char* name;
        std::vector<size_t> faulting;
        bool worldChanged;
    } cases[] = {
        {"first", {0}, false},
        {"last", {3}, false},
        {"every one", {0, 1, 2, 3}, false},
        {"second and last, after a change", {1, 3}, true},
    };
    for (const Case& c : cases) {
        engine.reset();
        sceneA = flakyScene;
        launch();
        std::vector<Flaky*> f = flakies(*engine);
        ASSERT_EQ(f.size(), 4u);
        frames(1);
        for (size_t i : c.faulting)
            f[i]->target = nullptr;
        if (c.worldChanged) f[0]->switchOff = engine->findByName("spare");
        const int faultsBefore = lines.count("fault Flaky.frame: Flaky.target is empty");
        const int32_t probeBefore = live()->value;
        frames(1);
        for (Flaky* x : f)
            EXPECT_EQ(x->frames, 2) << c.name << ": " << x->object().name;
        EXPECT_EQ(lines.count("fault Flaky.frame: Flaky.target is empty") - faultsBefore,
                  static_cast<int>(c.faulting.size()))
            << c.name;
        EXPECT_EQ(live()->value, probeBefore + 1) << c.name;
    }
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

// The search keeps its last answer between changes to the tree: every change that can alter
// the answer must show in the next search, however the object got there.
TEST_F(EngineTest, TagSearchSeesEveryChangeSinceTheLastSearch) {
    sceneA = [](Engine& e) {
        SceneObject* off = e.create("Off");
        off->setActive(false);
        e.create("a", e.create("Holder"), "CheckPoints");
        e.create("b", off, "CheckPoints");
    };
    launch();
    const Tag tag = Tag::of("CheckPoints");
    auto names = [&] {
        std::vector<SceneObject*> found;
        engine->findWithTag(tag, found);
        engine->findWithTag(tag, found);  // asked twice: the kept answer
        std::string n;
        for (SceneObject* o : found)
            n += o->name;
        return n;
    };
    SceneObject* holder = engine->findByName("Holder");
    SceneObject* off = engine->findByName("Off");
    struct Case {
        const char* change;
        std::function<void()> make;
        const char* found;
    } cases[] = {
        {"nothing", [] {}, "a"},
        {"the parent of one switched on", [&] { off->setActive(true); }, "ab"},
        {"the parent of the other switched off", [&] { holder->setActive(false); }, "b"},
        {"one moved under an active parent", [&] { engine->findByName("a")->setParent(off); },
         "ab"},
        {"one made", [&] { engine->create("c", off, "CheckPoints"); }, "abc"},
        {"one destroyed", [&] { engine->destroy(*engine->findByName("b")); }, "ac"},
        {"the destroyed freed", [&] { engine->runFrame(); }, "ac"},
        {"one switched off itself", [&] { engine->findByName("c")->setActive(false); }, "a"},
    };
    for (const Case& c : cases) {
        c.make();
        EXPECT_EQ(names(), c.found) << "after " << c.change;
    }
}

// What was found active among the objects is kept while the activity stamp stands: every
// change that can switch an object on or off in the hierarchy moves it, and a frame or a move
// that switches nothing leaves it, so the answer is kept.
TEST_F(EngineTest, TheActivityStampMovesWithEveryChangeOfWhatIsActive) {
    sceneA = [](Engine& e) {
        e.create("a", e.create("Holder"));
        e.create("Off")->setActive(false);
    };
    launch();
    SceneObject* holder = engine->findByName("Holder");
    SceneObject* off = engine->findByName("Off");
    struct Case {
        const char* change;
        std::function<void()> make;
        bool moves;
    } cases[] = {
        {"a frame", [&] { engine->runFrame(); }, false},
        {"a move",
         [&] {
             holder->position = {1, 2, 3};
         },
         false},
        {"switched on as it was", [&] { holder->setActive(true); }, false},
        {"switched off", [&] { holder->setActive(false); }, true},
        {"switched on", [&] { holder->setActive(true); }, true},
        {"moved under an inactive parent", [&] { engine->findByName("a")->setParent(off); }, true},
        {"one made", [&] { engine->create("b"); }, true},
        {"one destroyed", [&] { engine->destroy(*engine->findByName("b")); }, true},
    };
    for (const Case& c : cases) {
        const uint64_t before = engine->activityStamp();
        c.make();
        EXPECT_EQ(engine->activityStamp() != before, c.moves) << "after " << c.change;
    }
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

namespace coal {
namespace {

// A trigger that notes what reaches it and, when told to, destroys an object on its first enter.
class Gate : public Behaviour {
    COAL_BEHAVIOUR(Gate)
  public:
    ObjRef victim;
    static inline std::vector<std::string>* journal = nullptr;
    void note(const std::string& s) {
        if (journal) journal->push_back(object().name + ":" + s);
    }
    void onStart() override { note("start"); }
    void onTriggerEnter(Collider& other) override {
        note("enter " + other.owner->name);
        if (SceneObject* v = victim.get()) Engine::current().destroy(*v);
    }
    void onCollisionBegin(Collider& other) override { note("hit " + other.owner->name); }
};
COAL_DESCRIBE(Gate, (std::vector<FieldInfo>{field<&Gate::victim>("victim")}),
              (std::vector<OpInfo>{}));

// Trigger i at x = 10 i with probe i inside it, created in that order so the world reports
// the pairs in that order.
void gatesWithProbes(Engine& e, int n) {
    for (int i = 0; i < n; ++i) {
        std::string k = std::to_string(i + 1);
        SceneObject* t = e.create("T" + k);
        t->position = {10.0f * static_cast<float>(i), 0, 0};
        t->addBox({2, 2, 2}, {}, true);
        e.add<Gate>(*t);
        SceneObject* p = e.create("P" + k);
        p->position = t->position;
        p->addBody(true, 1.0f);
        p->addBox({0.2f, 0.2f, 0.2f});
    }
}

class ContactTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Gate::journal = &journal;
    }
    void TearDown() override {
        EngineTest::TearDown();
        Gate::journal = nullptr;
    }
    int seen(const std::string& s) const {
        return static_cast<int>(std::count(journal.begin(), journal.end(), s));
    }
};

// A handler that destroys an object changes the world's pair lists while they are delivered.
TEST_F(ContactTest, AHandlerThatDestroysAProbeLeavesTheOtherContactsWhole) {
    struct Case {
        const char* victim;
        int enters[3];  // T1, T2, T3
    } cases[] = {
        {"P1", {1, 1, 1}},  // its own probe: the pairs after it must not shift
        {"P2", {1, 0, 1}},  // a probe whose enter is still to come: dead, so never delivered
    };
    for (const Case& c : cases) {
        journal.clear();
        std::string victim = c.victim;
        sceneA = [victim](Engine& e) {
            gatesWithProbes(e, 3);
            e.findByName("T1")->find<Gate>()->victim = e.findByName(victim);
        };
        launch();
        frames(10);
        for (int i = 0; i < 3; ++i) {
            std::string k = std::to_string(i + 1);
            EXPECT_EQ(seen("T" + k + ":enter P" + k), c.enters[i]) << c.victim << " T" << k;
        }
        engine.reset();
    }
}

// On a scene's first frame the physics step comes before the start hooks; contacts wait for
// them like the other hooks do.
TEST_F(ContactTest, ContactsReachOnlyStartedBehaviours) {
    sceneB = [](Engine& e) {
        gatesWithProbes(e, 1);
        SceneObject* wall = e.create("Wall");
        wall->position = {0, 0, 20};
        wall->addBox({4, 4, 1});
        e.add<Gate>(*wall);
        SceneObject* ball = e.create("Ball");
        ball->position = {0, 0, 19.2f};
        ball->addBody(false, 1.0f);
        ball->addBox({1, 1, 1});
    };
    launch();
    frames(1);
    engine->requestScene(1);  // loads on a frame that runs a physics step before the starts
    frames(1);
    auto start = std::find(journal.begin(), journal.end(), "T1:start");
    ASSERT_NE(start, journal.end());
    for (auto it = journal.begin(); it != start; ++it)
        EXPECT_EQ(it->find("enter"), std::string::npos) << *it << " came before T1:start";
    auto wallStart = std::find(journal.begin(), journal.end(), "Wall:start");
    for (auto it = journal.begin(); it != wallStart; ++it)
        EXPECT_EQ(it->find("hit"), std::string::npos) << *it << " came before Wall:start";
}

// Sounds stop with their objects, named while the fields that name them still stand.
TEST_F(EngineTest, APlayingSoundStopsWhenItsObjectGoesOrItsSceneUnloads) {
    sceneA = [](Engine& e) {
        SceneObject* wind = e.create("Wind");
        wind->addSound("wind", true).playOnStart = true;
        SceneObject* horn = e.create("Horn");
        horn->addSound("horn");
        SceneObject* truck = e.create("Truck");
        e.create("Cab", truck)->addSound("engine", true).playOnStart = true;
        SceneObject* quiet = e.create("Quiet");
        quiet->addSound("never");
        auto* p = e.add<Probe>(*e.create("p"));
        p->beep = horn;
        p->items = {wind};
    };
    launch();
    frames(1);
    engine->findByName("Horn")->sound->play();
    engine->destroy(*engine->findByName("Truck"));  // a child's sound goes with its parent
    EXPECT_TRUE(lines.has("1 sound stop \"Cab\""));
    engine->requestScene(1);
    frames(1);
    EXPECT_TRUE(lines.has("2 sound stop Probe.items[0]"));
    EXPECT_TRUE(lines.has("2 sound stop Probe.beep"));
    EXPECT_EQ(lines.count("sound stop"), 3);  // a sound that never played does not stop
}

// Reaching past the end of an array field, reading or writing, is a fault and the game goes on.
class Shelf : public Behaviour {
    COAL_BEHAVIOUR(Shelf)
  public:
    ObjArray slots;
    void WriteSlot() { slots.set(2, &object()); }
    void ReadSlot() { slots[2].setActive(false); }
};
COAL_DESCRIBE(Shelf, (std::vector<FieldInfo>{field<&Shelf::slots>("slots")}),
              (std::vector<OpInfo>{op<&Shelf::WriteSlot>("WriteSlot"),
                                   op<&Shelf::ReadSlot>("ReadSlot")}));

TEST_F(EngineTest, ReachingPastTheEndOfAnArrayFieldIsAFault) {
    sceneA = [](Engine& e) {
        SceneObject* o = e.create("shelf");
        e.add<Shelf>(*o)->slots = {o, o};
    };
    launch();
    frames(1);
    Shelf* s = engine->findByName("shelf")->find<Shelf>();
    for (const char* op : {"WriteSlot", "ReadSlot"}) {
        engine->call(*s, *Shelf::info().op(op));
        EXPECT_TRUE(
            lines.has(std::string("1 fault Shelf.") + op + ": Shelf.slots[2] is out of range"))
            << op;
    }
    frames(1);
    EXPECT_TRUE(engine->findByName("shelf")->activeSelf());
}

}  // namespace
}  // namespace coal

namespace coal {
namespace {

// Looking is not walking: the look lands every frame, also on frames without a physics step
// (here none at all, the game being frozen).
TEST_F(EngineTest, AWalkersLookIsAppliedOnEveryFrameStepOrNot) {
    sceneA = [](Engine& e) {
        SceneObject* player = e.create("Player");
        SceneObject* eye = e.create("Eye", player);
        eye->addCamera();
        player->addWalker(eye);
    };
    launch();
    frames(2);
    engine->setTimeScale(0);
    SceneObject* player = engine->findByName("Player");
    player->walker->yaw = 90;
    player->walker->pitch = 30;
    frames(1);
    Vec3 ahead = player->forward();
    EXPECT_NEAR(ahead.x, 1, 1e-5);
    EXPECT_NEAR(ahead.z, 0, 1e-5);
    Vec3 down = engine->findByName("Eye")->forward();
    EXPECT_NEAR(down.y, -0.5f, 1e-5);  // pitch 30 looks down
}

}  // namespace
}  // namespace coal
