// The level flow through the real level scenes: the director's start-up timeline, every
// completion path of the controller with its timing, unlocking and freeze, and the navigation
// targets.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "ads/ads_network.h"
#include "frontend/level_selection.h"
#include "frontend/loading_screen.h"
#include "game/game_prefs.h"
#include "levels/checkpoint_handler.h"
#include "levels/game_controller.h"
#include "levels/game_manager.h"
#include "scenes/scene_parts.h"
#include "scenes/scenes.h"
#include "tests/unit/trace_lines.h"

namespace {

using namespace coal;
using namespace coal::game;
using Lines = std::vector<std::string>;

// Matches only the start of a line, so a caller can leave out whatever varies after it.
bool has(const Lines& lines, std::string_view prefix) {
    for (const std::string& l : lines)
        if (l.starts_with(prefix)) return true;
    return false;
}

// The real scene table; the first scene gets an ad manager when it brings none of its own.
std::vector<SceneDef> table() {
    // The replacement calls buildSplashScene itself, so it stands in correctly only while that is
    // the builder of entry 0. The lookup by name keeps a second ad manager from being added.
    std::vector<SceneDef> t = sceneTable();
    t[0].build = [](Engine& e) {
        buildSplashScene(e);
        if (!e.findByName("AdsManager")) addAdsNetwork(e);
    };
    return t;
}

// Runs one engine at a time on a store file of its own. The levels' state sits in statics such as
// LevelSelection::levelNumber and GameManager::instance, so a test calls startLevel before it uses
// gm() or gc(), and references taken from them belong to that engine only.
class LevelFlow : public ::testing::Test {
  protected:
    void TearDown() override {
        // The engine works on the store, so it goes before the file does.
        engine_.reset();
        std::filesystem::remove(store_);
    }
    // Launches and loads the level's scene, as the level selection would; the scene loads and
    // its director starts in the next frame.
    void startLevel(int level, std::initializer_list<std::pair<const char*, int>> stored = {}) {
        // A test may call startLevel several times. Dropping the old engine and its file first
        // means that no unlocked level carries over from the run before.
        engine_.reset();
        std::filesystem::remove(store_);
        EngineConfig config;
        config.storePath = store_;
        config.trace = &rec;
        engine_ = std::make_unique<Engine>(table(), config);
        engine_->launch();
        // The values go in after launch, when the engine has its store, and before the scene is
        // requested, so that the level already finds them as it starts.
        for (auto& [key, value] : stored)
            engine_->store()->setInt(key, value);
        LevelSelection::levelNumber = level;
        engine_->requestScene(levelScene(level));
        frames(1);
        // Throws away the lines of the launch and the load, so a test sees only what happens after
        // its level has started.
        rec.take();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine_->runFrame();
    }
    // Takes 60 frames to the second. Adding 0.5 rounds to the nearest frame, so 2.1 s gives 126
    // frames even if the product comes out just under 126.
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    template <class T>
    void call(T& b, const char* op) {
        // Looks the operation up by name in the class's description. A failed ASSERT leaves only
        // this helper, and the test itself runs on.
        const OpInfo* info = b.classInfo().op(op);
        ASSERT_NE(info, nullptr) << op;
        engine_->call(b, *info);
    }
    GameManager& gm() { return *GameManager::instance.get(); }
    GameController& gc() { return *GameController::instance.get(); }
    // The default of -1 tells an absent key from a stored 0.
    int32_t unlocked() { return engine_->store()->getInt("LevelUnlocked", -1); }
    // Frames until `obj` is active, at most `limit`; -1 when it never is.
    int framesUntilActive(SceneObject& obj, int limit) {
        // Looks before it runs a frame, so an object that is already active gives 0 and no time
        // passes. Otherwise the test goes on in the very frame where the object appeared, and
        // later waits can be counted from there.
        for (int i = 0; i <= limit; ++i) {
            if (obj.activeSelf()) return i;
            frames(1);
        }
        return -1;
    }

    // The engine keeps a pointer to the recorder. Members are destroyed in reverse order, so
    // declaring it before engine_ lets it outlive the engine.
    test::LockedTraceLines rec;
    // The process id keeps test processes that run side by side off each other's file.
    std::filesystem::path store_ = std::filesystem::temp_directory_path() /
                                   ("coal_flow_test_" + std::to_string(::getpid()) + ".db");
    std::unique_ptr<Engine> engine_;
};

TEST_F(LevelFlow, AnyLevelButTheFirstShowsItsObjectsAtOnceAndItsControlsAndBannerAt3s) {
    for (int level : {1, 6, 12}) {
        SCOPED_TRACE(level);
        startLevel(level);
        EXPECT_TRUE(gm().pauseBtn->activeSelf());
        EXPECT_TRUE(gm().hintBtn->activeSelf());
        EXPECT_TRUE(gm().Levels[level].activeSelf());
        EXPECT_TRUE(gm().LevelInstruction[level].activeSelf());
        EXPECT_FALSE(gm().LevelUI[level].activeSelf());
        EXPECT_TRUE(engine_->multiTouch());
        seconds(3);
        EXPECT_FALSE(gm().LevelInstruction[level].activeSelf());
        EXPECT_TRUE(gm().LevelUI[level].activeSelf());
        // startLevel emptied the trace, so these lines cover exactly the 3 s since the level
        // started.
        Lines lines = rec.take();
        EXPECT_TRUE(has(lines, "log INSTRUCTION IS BEING TURNED OFF"));
        EXPECT_TRUE(has(lines, "ad banner show"));
        EXPECT_FALSE(has(lines, "fault "));
    }
}

TEST_F(LevelFlow, TheFirstLevelPlaysTheCutsceneThenTheControlsPanelFirst) {
    startLevel(0);
    EXPECT_TRUE(gm().mainCutScene->activeSelf());
    EXPECT_FALSE(gm().pauseBtn->activeSelf());
    EXPECT_FALSE(gm().Levels[0].activeSelf());
    // Each wait starts where the one before ended: 933, 300 and 180 frames make 1413 in all, or
    // 23.55 s until the controls show.
    EXPECT_EQ(framesUntilActive(*gm().buttonInstuctionPanel, 2000), 933);  // 15.55 s
    EXPECT_TRUE(gm().mainCutScene->activeSelf());                          // stays behind the panel
    EXPECT_EQ(framesUntilActive(*gm().pauseBtn, 2000), 300);               // 5 s later
    EXPECT_FALSE(gm().mainCutScene->activeSelf());
    EXPECT_FALSE(gm().buttonInstuctionPanel->activeSelf());
    EXPECT_TRUE(gm().Levels[0].activeSelf());
    EXPECT_TRUE(gm().LevelInstruction[0].activeSelf());
    EXPECT_EQ(framesUntilActive(gm().LevelUI[0], 2000), 180);  // 3 s later
}

TEST_F(LevelFlow, TheHintShowsTheObjectiveAndGoes2sAfterTheFirstPress) {
    // The presses come 1 s apart and each schedules its own HintOff. The second does not extend
    // the first, so the hint goes 2 s after the first press, when the second is only 1 s old.
    startLevel(6);
    call(gm(), "OnClick_HintBtn");
    SceneObject& hint = gm().hintText.needObject();
    EXPECT_TRUE(hint.activeSelf());
    EXPECT_EQ(gm().hintText->text, "GET TO THE DUMPER TRUCK AND DRIVE BACK TO LOAD COAL");
    seconds(1);
    call(gm(), "OnClick_HintBtn");
    seconds(1);
    // One frame more than the 2 s, so the check does not hang on the exact frame in which the
    // delayed call runs.
    frames(1);
    EXPECT_FALSE(hint.activeSelf());  // the first press's HintOff
    // Outside 0..12 the text stays as it was, and still goes 2 s later.
    GameManager::levelNumber = 13;
    // Lets the second press's HintOff, due 2 s after that press, run out first. Otherwise it could
    // hide the hint that the next press shows.
    seconds(1);
    call(gm(), "OnClick_HintBtn");
    EXPECT_EQ(gm().hintText->text, "GET TO THE DUMPER TRUCK AND DRIVE BACK TO LOAD COAL");
    seconds(2);
    frames(1);
    EXPECT_FALSE(hint.activeSelf());
}

// Every completion path: the entry operation the level's manager (or the tap button) calls.
struct Completion {
    // The level's index from 0. The numbers in the operation names do not follow it evenly: index
    // 9 goes with NewLevel10CompleteHandler and index 10 with Level10CompleteHandler.
    int level;
    const char* entry;
    int popUpFrames;  // from the call to the pop-up, in frames of game time
    // Whether the time scale has dropped to 0 by 60 frames after the pop-up.
    bool freezes;
    // When false the banner is simply not checked; the test does not demand that it stays up.
    bool hidesBanner;  // or is it the manager's job on this path
};

class Completions : public LevelFlow, public ::testing::WithParamInterface<Completion> {};

TEST_P(Completions, ShowThePopUpOnTimeUnlockOnceSetTheAdFlagAndFreeze) {
    const Completion c = GetParam();
    // The store starts at the level being played, so this completion is the one that may raise it.
    startLevel(c.level, {{"LevelUnlocked", c.level}});
    // The first level needs 23.55 s for its cutscene and panels, the others 3 s for the
    // instruction.
    seconds(c.level == 0 ? 24 : 4);  // the level is playing, its banner shown
    // Makes sure that a hidden banner further down is the work of the completion and was not so
    // from the start.
    ASSERT_EQ(AdsNetwork::instance->statusOfBanner, BannerStatus::Show);
    rec.take();
    call(gc(), c.entry);
    SceneObject& popUp = c.level == 12 ? *gm().lastLevelCompletePopUp : *gm().levelCompletePopUp;
    // A count of 0 means that the pop-up is already active when the entry operation returns.
    EXPECT_EQ(framesUntilActive(popUp, 1000), c.popUpFrames);
    EXPECT_FALSE(gm().pauseBtn->activeSelf());
    EXPECT_FALSE(gm().hintText.needObject().activeSelf());
    EXPECT_TRUE(LoadingScreen::adCheck);
    // Finishing level 3 turns a stored 3 into 4. Level 12 is the last, so its stored 12 stays.
    EXPECT_EQ(unlocked(), c.level == 12 ? 12 : c.level + 1);
    if (c.hidesBanner) {
        EXPECT_EQ(AdsNetwork::instance->statusOfBanner, BannerStatus::Hide);
    }
    Lines lines = rec.take();
    EXPECT_TRUE(has(lines, "sound play GameController.levelComplete"));
    EXPECT_TRUE(has(lines, "audio-pause on"));
    EXPECT_FALSE(has(lines, "fault ")) << lines.front();
    // The wait above stopped in the frame of the pop-up, so 59 frames and then one more pin the
    // freeze to exactly 1 s after it.
    frames(59);
    EXPECT_EQ(engine_->timeScale(), 1.0f);
    frames(1);
    EXPECT_EQ(engine_->timeScale(), c.freezes ? 0.0f : 1.0f);
    // Asked again after the freeze, to catch a path that would raise the level a second time.
    EXPECT_EQ(unlocked(), c.level == 12 ? 12 : c.level + 1);
}

// At 60 frames to the second, 360 is 6 s, 600 is 10 s, 354 is 5.9 s and 12 is 0.2 s. Level 1 comes
// twice, once for each route to its end, so the test names carry the entry operation too.
INSTANTIATE_TEST_SUITE_P(
    EveryPath, Completions,
    ::testing::Values(Completion{0, "OnClick_TapButton", 360, false, true},
                      Completion{1, "CutScene2On", 600, true, true},
                      Completion{1, "OnClick_TapButton", 12, true, true},
                      Completion{2, "OnClick_TapButton", 12, true, true},
                      Completion{3, "CutScene4On", 354, true, true},
                      Completion{4, "Level5CompleteHandler", 0, true, true},
                      Completion{5, "Level6CompleteHandler", 0, true, true},
                      Completion{6, "Level7CompleteHandler", 0, true, false},
                      Completion{7, "cutSceneLevel8On", 300, true, true},
                      Completion{8, "CutSceneLevel9On", 300, true, true},
                      Completion{9, "NewLevel10CompleteHandler", 0, true, true},
                      Completion{10, "Level10CompleteHandler", 0, true, true},
                      Completion{12, "Level13CompleteHandler", 0, true, false}),
    [](const auto& p) { return "Level" + std::to_string(p.param.level) + "_" + p.param.entry; });

TEST_F(LevelFlow, TheUnlockRuleRaisesOnlyTheHighestLevelAndOnlyOnce) {
    // A replay below the stored value changes nothing.
    startLevel(3, {{"LevelUnlocked", 5}});
    call(gc(), "CutScene4On");
    // The pop-up takes 354 frames and the freeze 60 more, 414 in all, so 420 frames see the whole
    // completion through.
    seconds(7);
    EXPECT_EQ(unlocked(), 5);
    // The replay must not write at all, not even the same value again.
    EXPECT_FALSE(has(rec.take(), "store "));
    // Absent: the first level's completion stores 1.
    startLevel(0);
    ASSERT_FALSE(engine_->store()->has("LevelUnlocked"));
    call(gc(), "OnClick_TapButton");
    seconds(7);
    EXPECT_EQ(unlocked(), 1);
    // Level index 1 by the course and then by the second route: raised once.
    startLevel(1, {{"LevelUnlocked", 1}});
    call(gc(), "CutScene2On");
    seconds(11);
    // The first route has frozen the game by now, and the delayed steps of the second need game
    // time to run.
    engine_->setTimeScale(1);
    call(gc(), "OnClick_TapButton");
    seconds(2);
    EXPECT_EQ(unlocked(), 2);
}

TEST_F(LevelFlow, WithSoundOffACompletionPlaysNothingAndLeavesTheAudioPause) {
    startLevel(2);
    MANAGER::isSound = false;
    call(gc(), "OnClick_TapButton");
    // The pop-up comes after 12 frames and the freeze 60 later, so these 120 frames cover both.
    seconds(2);
    Lines lines = rec.take();
    EXPECT_FALSE(has(lines, "sound "));
    EXPECT_FALSE(has(lines, "audio-pause "));
    EXPECT_TRUE(gm().levelCompletePopUp->activeSelf());
    EXPECT_EQ(engine_->timeScale(), 0.0f);
}

TEST_F(LevelFlow, PauseFreezesAndHoldsTheInstructionUntilResume) {
    startLevel(6);
    // Uses up 1 s of the instruction's 3 s. The 5 s spent frozen must not count, so it goes about
    // 2 s after the resume.
    seconds(1);
    call(gc(), "OnClick_Pause");
    EXPECT_EQ(engine_->timeScale(), 0.0f);
    EXPECT_TRUE(gc().pausePanel->activeSelf());
    EXPECT_TRUE(GameController::pausePanelCheck);
    EXPECT_TRUE(LoadingScreen::adCheck);
    EXPECT_TRUE(engine_->audioPaused());
    EXPECT_EQ(AdsNetwork::instance->statusOfBanner, BannerStatus::Hide);
    Lines lines = rec.take();
    EXPECT_TRUE(has(lines, "log True PAUSE CHECK AT PAUSE"));
    EXPECT_TRUE(gc().normalBtnSound->ignorePause);
    seconds(5);
    EXPECT_TRUE(gm().LevelInstruction[6].activeSelf());
    call(gc(), "OnClick_Resume");
    EXPECT_EQ(engine_->timeScale(), 1.0f);
    EXPECT_FALSE(gc().pausePanel->activeSelf());
    EXPECT_FALSE(GameController::pausePanelCheck);
    EXPECT_FALSE(LoadingScreen::adCheck);
    EXPECT_FALSE(engine_->audioPaused());
    EXPECT_EQ(AdsNetwork::instance->statusOfBanner, BannerStatus::Show);
    seconds(2.1);
    EXPECT_FALSE(gm().LevelInstruction[6].activeSelf());

    // With sound off the audio pause is left alone.
    startLevel(6);
    MANAGER::isSound = false;
    call(gc(), "OnClick_Pause");
    EXPECT_FALSE(engine_->audioPaused());
    EXPECT_FALSE(has(rec.take(), "sound "));
    EXPECT_EQ(engine_->timeScale(), 0.0f);
}

// The next level's scene follows from the level just played.
struct Next {
    // The index of the level just finished; 13 lies past the last one.
    int played;
    int count;  // LoadingScreen.count afterwards; -1: nothing is loaded
};

class NextLevel : public LevelFlow, public ::testing::WithParamInterface<Next> {};

TEST_P(NextLevel, LoadsTheRightSceneThroughTheLoadingScreen) {
    const Next n = GetParam();
    // There is no level 13 to start, so that case starts level 12 and then overwrites the
    // manager's number.
    startLevel(n.played > 12 ? 12 : n.played);
    if (n.played > 12) GameManager::levelNumber = n.played;
    // A marker that no row of the table expects, so the test can tell whether the operation wrote
    // the count.
    LoadingScreen::count = 99;
    // Time stands still after most completions, so the button has to set it going again.
    engine_->setTimeScale(0);
    call(gc(), "OnClick_NextSceneBtn");
    EXPECT_EQ(engine_->timeScale(), 1.0f);
    // The number goes up from LevelSelection's own value: in the case of 13 that is still 12,
    // which gives 13.
    EXPECT_EQ(LevelSelection::levelNumber, (n.played > 12 ? 12 : n.played) + 1);
    frames(1);
    if (n.count < 0) {
        EXPECT_EQ(LoadingScreen::count, 99);
        EXPECT_NE(engine_->activeSceneIndex(), 2);
    } else {
        EXPECT_EQ(LoadingScreen::count, n.count);
        EXPECT_EQ(engine_->activeSceneIndex(), 2);
    }
}

// The count matches the scene to load: level 4 is played in scene 5, so after level 3 it is 5.
// After level 12 it is 1, the same as for the main menu.
INSTANTIATE_TEST_SUITE_P(RoutingTable, NextLevel,
                         ::testing::Values(Next{0, 4}, Next{2, 4}, Next{3, 5}, Next{6, 5},
                                           Next{7, 4}, Next{8, 4}, Next{11, 4}, Next{12, 1},
                                           Next{13, -1}),
                         [](const auto& p) { return "After" + std::to_string(p.param.played); });

// The course's end number comes from the routing table, the checkpoints from the scene: a
// scene with one checkpoint too many never finishes, one too few faults at its end.
TEST_F(LevelFlow, EveryCourseEndsOnTheLastCheckpointItsSceneBuilds) {
    for (int level = 0; level < kLevelCount; ++level) {
        SCOPED_TRACE(level);
        startLevel(level);
        SceneObject* root = gm().Levels.get(static_cast<size_t>(level));
        ASSERT_NE(root, nullptr);
        int courses = 0;
        long built = 0;
        engine_->forEachBehaviour([&](Behaviour& b) {
            const FieldInfo* f = b.classInfo().field("checkpoints");
            // Finds courses by a described field and not by class, so any behaviour with such a
            // list counts. The check of the kind is what makes the cast below valid.
            if (!f || f->kind != FieldKind::ObjectArray) return;
            SceneObject* o = &b.object();
            // Climbs to the level's root. An object outside it ends on null and is skipped, so the
            // courses of other levels in the same scene are not counted.
            while (o && o != root)
                o = o->parent();
            if (!o) return;
            ++courses;
            built = static_cast<long>(static_cast<const ObjArray*>(f->address(&b))->size());
        });
        // A negative end number stands for a level without a course.
        if (CheckpointHandler::courseEnd(level) < 0) {
            EXPECT_EQ(courses, 0);
        } else {
            EXPECT_EQ(courses, 1);
            // The end number is an index from 0, so a course of five checkpoints has to end on 4.
            EXPECT_EQ(CheckpointHandler::courseEnd(level), built - 1);
        }
    }
}

TEST_F(LevelFlow, RestartReloadsTheSameSceneAndMainMenuResetsTheLevel) {
    for (int level : {2, 5}) {
        SCOPED_TRACE(level);
        startLevel(level);
        // Pausing first stops time, pauses the audio and sets the ad flag, so the checks after the
        // restart have something to show.
        call(gc(), "OnClick_Pause");
        call(gc(), "OnClick_Restart");
        EXPECT_EQ(engine_->timeScale(), 1.0f);
        EXPECT_FALSE(engine_->audioPaused());
        frames(1);
        EXPECT_EQ(engine_->activeSceneIndex(), 2);
        EXPECT_EQ(LoadingScreen::count, level == 2 ? 4 : 5);
        EXPECT_TRUE(LoadingScreen::adCheck);  // the pause's interstitial is still due
        EXPECT_EQ(LevelSelection::levelNumber, level);
    }
    startLevel(9);
    call(gc(), "OnClick_MainMenu");
    EXPECT_EQ(LevelSelection::levelNumber, 0);
    frames(1);
    EXPECT_EQ(engine_->activeSceneIndex(), 2);
    EXPECT_EQ(LoadingScreen::count, 1);
}

}  // namespace
