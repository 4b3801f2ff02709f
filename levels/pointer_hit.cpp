/*
 * Casts a short ray from the camera each frame and turns the tag of what it hits into an
 * instruction text and a visible button. onFrame picks the rule set by scene; outerScene goes by
 * tag first and level second, caveScene by level first. The buttons partly belong to the level
 * managers, so the manager of the running level must have set its instance before its objects are
 * hit.
 */
#include "levels/pointer_hit.h"

#include "game/scene_table.h"
#include "levels/game_manager.h"
#include "levels/level3_manager.h"
#include "levels/level5_manager.h"
#include "levels/level6_manager.h"
#include "levels/level7_manager.h"

namespace coal::game {

COAL_DESCRIBE(PointerHit,
              (std::vector<FieldInfo>{
                  COAL_FIELD(PointerHit, fpsCam),
                  COAL_FIELD(PointerHit, Instruction),
                  COAL_FIELD(PointerHit, tapButton),
                  COAL_FIELD(PointerHit, jacket),
                  COAL_FIELD(PointerHit, hat),
                  COAL_STATIC(PointerHit, itemName, std::string{}),
                  COAL_STATIC(PointerHit, instance),
              }),
              (std::vector<OpInfo>{}));

namespace {
constexpr float kReach = 5.0f;
constexpr const char* kEnterText = "Press Button To Enter";
constexpr const char* kWearText = "Press Button To Wear";
}  // namespace

void PointerHit::onStart() {
    instance = this;
}

void PointerHit::onEnable() {
    // The text or its parent may be missing, and then there is no group to switch.
    if (Text* text = Instruction.get())
        if (SceneObject* group = text->owner->parent()) group->setActive(true);
}

void PointerHit::onDisable() {
    if (Text* text = Instruction.get())
        if (SceneObject* group = text->owner->parent()) group->setActive(false);
}

void PointerHit::onFrame() {
    SceneObject& cam = fpsCam.needObject();
    fpsCam.need();  // a camera object without its camera is a scene fault
    SceneObject* hit = nullptr;
    // With nothing in reach, the text and buttons stay as the last hit left them; only another hit
    // changes them.
    if (!eng::rayCast(cam.worldPosition(), cam.forward(), kReach, &hit) || !hit) return;
    eng::log(hit->name);
    const int scene = eng::activeSceneIndex();
    if (scene == kOuterScene)
        outerScene(*hit);
    else if (scene == kCaveScene)
        caveScene(*hit);
}

void PointerHit::outerScene(SceneObject& hit) {
    // Function-local statics resolve each tag once, at the first call, and not again on every
    // frame.
    static const Tag kTruck = Tag::of("Truck");
    static const Tag kHelmet = Tag::of("Helmet");
    static const Tag kJacket = Tag::of("Jacket");
    // A truck, helmet or jacket is recognised on any level. For another object the level decides
    // which button is hidden: the wear button at number 2, the tap button at 0, and neither
    // elsewhere.
    if (hit.tag == kTruck) {
        Instruction->set(kEnterText);
        tapButton.needObject().setActive(true);
    } else if (hit.tag == kHelmet || hit.tag == kJacket) {
        Instruction->set(kWearText);
        itemName.assign(hit.name);
        ButtonRef& wear = Level3Manager::instance->wearBtn;
        Image& image = wear.needObject().needImage();
        const Sprite& want = hit.tag == kHelmet ? hat : jacket;
        // Comparing first spares rewriting the same name on every frame the player keeps looking
        // at one item.
        if (image.sprite.name != want.name) image.sprite.name.assign(want.name);
        wear.needObject().setActive(true);
    } else if (GameManager::levelNumber == 2) {
        Instruction->set("");
        Level3Manager::instance->wearBtn.needObject().setActive(false);
    } else if (GameManager::levelNumber == 0) {
        Instruction->set("");
        tapButton.needObject().setActive(false);
    }
}

void PointerHit::caveScene(SceneObject& hit) {
    static const Tag kDumperTruck = Tag::of("DumperTruck");
    static const Tag kMinerMachine = Tag::of("MinerMachine");
    Tag want;
    ObjRef* button = nullptr;
    // Level numbers count from zero while the managers count from one, so number 4 uses
    // Level5Manager. Each case picks the wanted tag and the address of that manager's button,
    // which lets one test below serve all three levels.
    switch (GameManager::levelNumber) {
        case 4:
            want = kDumperTruck;
            button = &Level5Manager::instance->tapButton;
            break;
        case 5:
            want = kMinerMachine;
            button = &Level6Manager::instance->tapButton;
            break;
        case 6:
            want = kDumperTruck;
            button = &Level7Manager::instance->tapButton;
            break;
        default:
            return;
    }
    if (hit.tag == want) {
        Instruction->set(kEnterText);
        (*button)->setActive(true);
    } else {
        Instruction->set("");
        (*button)->setActive(false);
    }
}

}  // namespace coal::game
