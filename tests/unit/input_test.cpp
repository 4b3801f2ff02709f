// The input entry points: which buttons take a finger, and which binding each gesture runs.
#include "platform/input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/engine.h"

namespace coal {
namespace {

// Counts what reached it, one counter per binding.
class Finger : public Behaviour {
    COAL_BEHAVIOUR(Finger)
  public:
    int32_t taps = 0, downs = 0, ups = 0;
    void Tap() { ++taps; }
    void Down() { ++downs; }
    void Up() { ++ups; }
};

// Lists the three methods as operations under their own names, the same strings that buildPanel
// passes to Engine::bindingTo. Renaming a method means changing both places.
COAL_DESCRIBE(Finger,
              (std::vector<FieldInfo>{COAL_FIELD(Finger, taps), COAL_FIELD(Finger, downs),
                                      COAL_FIELD(Finger, ups)}),
              (std::vector<OpInfo>{COAL_OP(Finger, Tap), COAL_OP(Finger, Down),
                                   COAL_OP(Finger, Up)}));

// A panel with a pedal bound to all three gestures and a plain button bound to a tap only.
void buildPanel(Engine& e) {
    SceneObject* panel = e.create("Panel");
    auto* f = e.add<Finger>(*panel);
    SceneObject* pedal = e.create("Pedal", panel);
    Button& b = pedal->addButton();
    b.click = Engine::bindingTo(*f, "Tap");
    b.press = Engine::bindingTo(*f, "Down");
    b.release = Engine::bindingTo(*f, "Up");
    // Shares the Tap counter with the pedal, so a tap on either button raises the same number. Its
    // press and release stay unbound, which gives the tests a usable button with gestures that run
    // nothing.
    e.create("Plain", panel)->addButton().click = Engine::bindingTo(*f, "Tap");
    e.create("NoButton", panel);
}

class Input : public ::testing::Test {
  protected:
    void SetUp() override {
        // The path differs by process but not by test, so a store left by an earlier run under the
        // same process id must go before the engine opens it.
        std::filesystem::remove(path_);
        EngineConfig c;
        c.storePath = path_;
        engine_ = std::make_unique<Engine>(std::vector<SceneDef>{{"Panel", &buildPanel}}, c);
        engine_->launch();
        engine_->runFrame();
        finger_ = engine_->findByName("Panel")->find<Finger>();
    }
    void TearDown() override {
        // The engine goes first so that its store is closed before the database file and its two
        // side files are deleted. This also leaves finger_ dangling until SetUp finds the new one.
        engine_.reset();
        for (auto suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path_.string() + suffix);
    }
    // The name must be one that buildPanel creates, since the lookup result is dereferenced
    // unchecked.
    SceneObject& obj(const char* name) { return *engine_->findByName(name); }
    std::string counts() const {
        return std::to_string(finger_->taps) + " " + std::to_string(finger_->downs) + " " +
               std::to_string(finger_->ups);
    }

    std::filesystem::path path_ = std::filesystem::temp_directory_path() /
                                  ("coal-input-test-" + std::to_string(::getpid()) + ".db");
    std::unique_ptr<Engine> engine_;
    Finger* finger_ = nullptr;
};

TEST_F(Input, EachGestureRunsItsOwnBindingAndOneWithoutABindingRunsNothing) {
    struct Case {
        const char* button;
        input::Gesture gesture;
        const char* counts;  // taps downs ups afterwards
    };
    // The rows share one engine and their counts add up, so order matters: the pedal's three
    // gestures lead from "1 0 0" to "1 1 1", and the plain button's Down and Up must leave that
    // unchanged.
    const Case cases[] = {
        {"Pedal", input::Gesture::Tap, "1 0 0"}, {"Pedal", input::Gesture::Down, "1 1 0"},
        {"Pedal", input::Gesture::Up, "1 1 1"},  {"Plain", input::Gesture::Down, "1 1 1"},
        {"Plain", input::Gesture::Up, "1 1 1"},
    };
    for (const Case& c : cases) {
        // Ready means the button accepts the finger, even when the gesture has no binding to run.
        EXPECT_EQ(input::press(*engine_, obj(c.button), c.gesture), input::Refusal::Ready);
        EXPECT_EQ(counts(), c.counts) << c.button << " gesture " << static_cast<int>(c.gesture);
    }
}

TEST_F(Input, ButtonsThatCannotBePressedRunNothingAndSayWhy) {
    struct Case {
        const char* what;
        void (*setUp)(Engine&);
        const char* button;
        input::Refusal why;
        const char* counts = "0 0 0";  // taps downs ups after one of each gesture
    };
    // Each setUp acts on a fresh panel and no frame runs after it, so the scene request in the
    // last row is still pending when the gestures arrive.
    const Case cases[] = {
        {"ready", [](Engine&) {}, "Pedal", input::Refusal::Ready, "1 1 1"},
        {"no button", [](Engine&) {}, "NoButton", input::Refusal::NoButton},
        {"own object inactive", [](Engine& e) { e.findByName("Pedal")->setActive(false); }, "Pedal",
         input::Refusal::Inactive},
        {"parent inactive", [](Engine& e) { e.findByName("Panel")->setActive(false); }, "Pedal",
         input::Refusal::Inactive},
        {"not interactable", [](Engine& e) { e.findByName("Pedal")->button->interactable = false; },
         "Pedal", input::Refusal::NotInteractable},
        {"its scene is being left", [](Engine& e) { e.requestScene(0); }, "Pedal",
         input::Refusal::Leaving},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture has already been set up once, so it is torn down and rebuilt for each row.
        // The counters then start at zero and no row inherits an inactive object or a pending
        // scene.
        TearDown();
        SetUp();
        c.setUp(*engine_);
        EXPECT_EQ(input::refusal(*engine_, obj(c.button)), c.why);
        for (input::Gesture g : {input::Gesture::Tap, input::Gesture::Down, input::Gesture::Up})
            EXPECT_EQ(input::press(*engine_, obj(c.button), g), c.why);
        // In the ready row "1 1 1" also shows that the refusal query ran no binding, as the three
        // presses account for every count.
        EXPECT_EQ(counts(), c.counts);
    }
}

}  // namespace
}  // namespace coal
