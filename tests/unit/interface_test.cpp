// The game's own screens laid out at window sizes of several shapes (16:9, 4:3, a small 4:3,
// an ultra-wide 21:9): on every screen the buttons a player can reach lie wholly inside the
// window, apart from each other, and each is what the pointer meets at its centre; what an open
// panel covers cannot be reached.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/level_selection.h"
#include "platform/engine.h"
#include "platform/layout.h"
#include "scenes/scenes.h"

namespace coal::game {
namespace {

namespace fs = std::filesystem;

const Vec2 kSizes[] = {{1280, 720}, {1024, 768}, {800, 600}, {2560, 1080}};

class InterfaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("coal_interface_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        EngineConfig config;
        config.storePath = dir_ / "settings.db";
        engine_ = std::make_unique<Engine>(sceneTable(), config);
        engine_->launch();
    }
    void TearDown() override {
        engine_.reset();
        fs::remove_all(dir_);
    }
    void load(int scene) {
        engine_->requestScene(scene);
        engine_->runFrame();
        engine_->runFrame();
        ASSERT_EQ(engine_->activeSceneIndex(), scene);
    }
    // An object by name, or "Holder/Name" for the one of that name inside a holder.
    SceneObject& object(std::string_view path) {
        const size_t slash = path.find('/');
        SceneObject* o = engine_->findByName(path.substr(0, slash));
        if (o && slash != std::string_view::npos) o = inside(*o, path.substr(slash + 1));
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    static SceneObject* inside(SceneObject& holder, std::string_view name) {
        for (SceneObject* c : holder.children()) {
            if (c->name == name) return c;
            if (SceneObject* d = inside(*c, name)) return d;
        }
        return nullptr;
    }
    void show(std::string_view name, bool on) { object(name).setActive(on); }

    // Each named button is inside the window, meets the pointer at its centre (itself or a
    // picture on it), and overlaps none of the others.
    void expectReachable(std::initializer_list<std::string_view> names) {
        for (Vec2 size : kSizes) {
            layout_.update(*engine_, size);
            std::vector<const UiElement*> seen;
            for (std::string_view n : names) {
                const UiElement* e = layout_.find(object(n));
                ASSERT_NE(e, nullptr) << n;
                const std::string where = std::string(n) + " at " + std::to_string(int(size.x)) +
                                          "x" + std::to_string(int(size.y));
                EXPECT_TRUE(e->shown) << where;
                EXPECT_GE(e->x, 0) << where;
                EXPECT_GE(e->y, 0) << where;
                EXPECT_LE(e->x + e->w, size.x) << where;
                EXPECT_LE(e->y + e->h, size.y) << where;
                const UiElement* top = layout_.topAt(e->x + e->w / 2, e->y + e->h / 2);
                bool own = false;
                for (const UiElement* t = top; t && !own;
                     t = t->parent >= 0 ? &layout_.elements()[static_cast<size_t>(t->parent)]
                                        : nullptr)
                    own = t == e;
                EXPECT_TRUE(own) << where << " meets " << (top ? top->obj->name : "nothing");
                for (const UiElement* o : seen)
                    EXPECT_FALSE(e->x < o->x + o->w && o->x < e->x + e->w && e->y < o->y + o->h &&
                                 o->y < e->y + e->h)
                        << where << " overlaps " << o->obj->name;
                seen.push_back(e);
            }
        }
    }
    // Each named button is shown but something else takes the pointer at its centre.
    void expectCovered(std::initializer_list<std::string_view> names) {
        for (Vec2 size : kSizes) {
            layout_.update(*engine_, size);
            for (std::string_view n : names) {
                const UiElement* e = layout_.find(object(n));
                ASSERT_NE(e, nullptr) << n;
                const UiElement* top = layout_.topAt(e->x + e->w / 2, e->y + e->h / 2);
                EXPECT_NE(top, e) << n << " at " << size.x << "x" << size.y;
            }
        }
    }

    fs::path dir_;
    std::unique_ptr<Engine> engine_;
    Layout layout_;
};

TEST_F(InterfaceTest, TheMainMenuAndItsPanels) {
    load(1);
    // First launch: the privacy panel is open over the menu.
    expectReachable({"AcceptBtn", "VisitWebBtn"});
    expectCovered({"PlayBtn", "SettingsBtn", "RateUsBtn"});
    show("PrivacyPanel", false);
    expectReachable({"PlayBtn", "SettingsBtn", "PrivacyBtn", "RateUsBtn"});
    show("SettingPanel", true);
    expectReachable({"MusicBtn", "SoundBtn", "VibrationBtn", "CloseBtn"});
    expectCovered({"PlayBtn", "SettingsBtn", "PrivacyBtn", "RateUsBtn"});
}

TEST_F(InterfaceTest, TheLevelSelectionShowsOnePageOnItsBoard) {
    load(3);
    expectReachable({"Level1", "Level2", "PreviousBtn", "NextBtn"});
    // The next page waits beside the board, out of reach even where the window is wide enough
    // to show it.
    for (Vec2 size : kSizes) {
        layout_.update(*engine_, size);
        const UiElement* third = layout_.find(object("Level3"));
        ASSERT_NE(third, nullptr);
        EXPECT_NE(layout_.topAt(third->x + third->w / 2, third->y + third->h / 2), third)
            << size.x << "x" << size.y;
    }
    // Slid into place, the fourth page's cards are where the first page's were.
    layout_.update(*engine_, {1280, 720});
    const PixelRect first = Layout::pixels(*layout_.find(object("Level1")));
    object("Menu1").position = {-LevelSelection::kPageSpacing, 0, 0};
    object("Menu4").position = {};
    expectReachable({"Level7", "Level8", "PreviousBtn", "NextBtn"});
    layout_.update(*engine_, {1280, 720});
    const PixelRect seventh = Layout::pixels(*layout_.find(object("Level7")));
    EXPECT_EQ(seventh.x, first.x);
    EXPECT_EQ(seventh.y, first.y);
    object("Menu4").position = {LevelSelection::kPageSpacing, 0, 0};
    object("Menu7").position = {};
    expectReachable({"Level13", "PreviousBtn", "NextBtn"});
}

TEST_F(InterfaceTest, ALevelsControlsAndWhatCoversThem) {
    LevelSelection::levelNumber = 1;
    load(4);
    show("PauseBtn", true);
    show("HintBtn", true);
    show("Level 1 UI", true);
    expectReachable({"PauseBtn", "HintBtn", "Level 1 UI/Accelerator", "Level 1 UI/Brake",
                     "Level 1 UI/SteerLeft", "Level 1 UI/SteerRight"});
    show("PausePanel", true);
    expectReachable({"PausePanel/ResumeBtn", "PausePanel/RestartBtn", "PausePanel/MainMenuBtn"});
    expectCovered({"Level 1 UI/Accelerator", "Level 1 UI/Brake", "Level 1 UI/SteerLeft",
                   "Level 1 UI/SteerRight", "PauseBtn"});
    show("PausePanel", false);
    show("LevelCompletePopUp", true);
    expectReachable({"LevelCompletePopUp/NextBtn", "LevelCompletePopUp/RestartBtn",
                     "LevelCompletePopUp/MainMenuBtn"});
    expectCovered({"Level 1 UI/Accelerator", "Level 1 UI/SteerLeft"});
}

// The buttons of a level's work (digging, mining, boarding) shown together with its driving
// controls, as the levels show them.
TEST_F(InterfaceTest, ALevelsWorkButtonsStayClearOfItsDrivingControls) {
    LevelSelection::levelNumber = 9;
    load(4);
    show("Level 9 UI", true);
    show("DigInBtn", true);
    expectReachable({"DigInBtn", "Level 9 UI/Accelerator", "Level 9 UI/Brake",
                     "Level 9 UI/SteerLeft", "Level 9 UI/SteerRight"});

    LevelSelection::levelNumber = 5;
    load(5);
    show("Level 5 UI", true);
    show("MachineVehicleControls", true);
    show("RotateBtn", true);
    show("EnterMachineBtn", true);
    expectReachable({"RotateBtn", "EnterMachineBtn", "MachineVehicleControls/Accelerator",
                     "MachineVehicleControls/Brake", "MachineVehicleControls/SteerLeft",
                     "MachineVehicleControls/SteerRight"});
}

}  // namespace
}  // namespace coal::game
