/*
 * Describes three small behaviours through the COAL macros and assembles two scenes that use them.
 * scenes() is the entry: it installs the clip and sprite tables, then returns one builder function
 * for each scene. The yard's buttons reach the director through bindings that name its operations
 * as strings. The director's instance and level are static, so both scenes share them.
 */
#include "fixture_scenes.h"

#include "scenes/scenes.h"

namespace coal::fixture {

// The bool lead is the one data member left out, so code that goes through the described fields
// does not see it.
COAL_DESCRIBE(FxDirector,
              (std::vector<FieldInfo>{
                  COAL_STATIC(FxDirector, instance),
                  COAL_STATIC(FxDirector, level, 0),
                  COAL_FIELD(FxDirector, count),
                  COAL_FIELD(FxDirector, speed),
                  COAL_FIELD(FxDirector, ready),
                  COAL_FIELD(FxDirector, title),
                  COAL_FIELD(FxDirector, mood, &kMood),
                  COAL_FIELD(FxDirector, target),
                  COAL_FIELD(FxDirector, panel),
                  COAL_FIELD(FxDirector, gates),
                  COAL_FIELD(FxDirector, chime),
                  COAL_FIELD(FxDirector, label),
              }),
              (std::vector<OpInfo>{
                  COAL_OP(FxDirector, Play),
                  COAL_OP(FxDirector, Choose),
                  COAL_OP(FxDirector, Later),
                  COAL_OP(FxDirector, Ring),
                  COAL_OP(FxDirector, Next),
                  COAL_OP(FxDirector, Save),
                  COAL_OP(FxDirector, Slow),
                  COAL_OP(FxDirector, HidePanel),
                  COAL_OP(FxDirector, HideCrate),
                  COAL_OP(FxDirector, HideSign),
                  COAL_OP(FxDirector, Honk),
              }));

COAL_DESCRIBE(FxGate, (std::vector<FieldInfo>{COAL_FIELD(FxGate, stays)}), (std::vector<OpInfo>{}));

COAL_DESCRIBE(FxEye, (std::vector<FieldInfo>{COAL_FIELD(FxEye, seen)}), (std::vector<OpInfo>{}));

void FxDirector::onStart() {
    if (lead) instance = this;
    // Only buildDepot gives this exact title, so the yard's directors start without the line.
    if (title == "Depot") eng::log("depot ready");
}
void FxDirector::Play() {
    chime->play();
    ++count;
}
void FxDirector::Choose(int n) {
    // The level is static and outlives the director; the yard's ChooseButton passes 2, which logs
    // "chose 2".
    level = n;
    eng::log("chose " + std::to_string(n));
}
void FxDirector::Later() {
    invoke<&FxDirector::Ring>(1.0);
}
void FxDirector::Ring() {
    eng::log("ring");
}
void FxDirector::Next() {
    // The index is a position in the list that scenes() returns, so reordering that list changes
    // where this leads.
    eng::loadScene(1);
}
void FxDirector::Save() {
    eng::storeInt("Saved", count);
}
void FxDirector::Slow() {
    // From here the 1 s wait of Later takes 2 s of unscaled time.
    eng::setTimeScale(0.5f);
}
void FxDirector::HidePanel() {
    panel->setActive(false);
}
void FxDirector::HideCrate() {
    eng::findObject("Crate")->setActive(false);
}
void FxDirector::HideSign() {
    eng::findObject("Sign")->setActive(false);
}
void FxDirector::Honk() {
    eng::findObject("Horn")->needSound().play();
}

namespace {
std::string who(const Collider& other) {
    // The enter, exit and hit lines all end in this text, so a change of format changes all three.
    return other.owner->name + " " + std::string(other.owner->tag.text());
}
}  // namespace

void FxGate::onTriggerEnter(Collider& other) {
    eng::log(object().name + " enter " + who(other));
}
void FxGate::onTriggerStay(Collider&) {
    // Counted and not logged; the count can be read by name because the field is described.
    ++stays;
}
void FxGate::onTriggerExit(Collider& other) {
    eng::log(object().name + " exit " + who(other));
}
void FxGate::onCollisionBegin(Collider& other) {
    eng::log(object().name + " hit by " + who(other));
}

void FxEye::onFrame() {
    SceneObject* hit = nullptr;
    auto h = Engine::current().rayCast(object().worldPosition(), object().forward(), 5, &hit);
    // Writing the empty string on a miss keeps the name of an earlier hit from lingering.
    seen = h && hit ? hit->name : "";
}

namespace {

// Returns the new object so that the caller can go on to lock or hide it.
SceneObject* button(Engine& e, SceneObject* parent, const char* name, Binding click) {
    SceneObject* b = e.create(name, parent);
    b->addImage("button");
    b->addButton().click = click;
    return b;
}

void buildYard(Engine& e) {
    e.add<FxDirector>(*e.create("Understudy"))->title = "Understudy";
    SceneObject* directorObj = e.create("Director");
    FxDirector* d = e.add<FxDirector>(*directorObj);
    d->lead = true;
    d->title = "Pit \"A\"";

    SceneObject* panel = e.create("Panel");
    button(e, panel, "PlayButton", Engine::bindingTo(*d, "Play"));
    button(e, panel, "ChooseButton", Engine::bindingTo(*d, "Choose", 2));
    SceneObject* hold = e.create("HoldButton", panel);
    // Built by hand because button() binds only click. A press schedules Ring and the release
    // rings at once, so one short hold rings twice.
    Button& h = hold->addButton();
    h.press = Engine::bindingTo(*d, "Later");
    h.release = Engine::bindingTo(*d, "Ring");
    // Both of these have a working binding: the first is active but not interactable, the second
    // is an inactive object.
    button(e, panel, "LockedButton", Engine::bindingTo(*d, "Slow"))->button->interactable = false;
    button(e, panel, "HiddenButton", Engine::bindingTo(*d, "Save"))->setActive(false);
    SceneObject* label = e.create("Label", panel);
    label->addText("Haul \"coal\"");

    SceneObject* chime = e.create("Chime");
    chime->addSound("wind", true, 0.8f);
    e.create("Horn")->addSound("door_open");
    e.create("Sign")->addImage("arrow").setFill(0.5f);

    SceneObject* gate = e.create("Gate");
    gate->position = {10, 1, 0};
    // A box of 2 centred on (10, 1, 0) covers x 9 to 11, y 0 to 2 and z -1 to 1.
    gate->addBox({2, 2, 2}, {}, true);
    e.add<FxGate>(*gate);

    SceneObject* crate = e.create("Crate", nullptr, "Crate");
    crate->position = {0, 0.5f, 6};
    // The scale doubles the box along its own x and the quarter turn lays that along z, so it
    // spans z 5 to 7.
    crate->rotation = Quat::fromEuler({0, 90, 0});
    crate->scale = {2, 1, 1};
    crate->addBox({1, 1, 1});
    e.add<FxGate>(*crate);

    // The box is 1 thick and shifted down by half of that, which puts its top at y 0.
    e.create("Ground")->addBox({200, 1, 200}, {0, -0.5f, 0});

    SceneObject* cart = e.create("Cart");
    cart->position = {-10, 0.5f, 0};
    cart->addBody(true);
    cart->addBox({1, 1, 2});
    cart->addVehicle({}).killEngine();
    e.create("Miner")->addAnimator().play("Dig");
    e.create("Dust")->addParticles();

    SceneObject* player = e.create("Player");
    SceneObject* eye = e.create("Eye", player);
    eye->position = {0, 1.6f, 0};
    eye->addCamera().fieldOfView = 70;
    player->addWalker(eye);
    e.add<FxEye>(*eye);

    // The references are filled in last, once their objects exist, and only for the lead director.
    d->panel = panel;
    // The empty middle slot keeps the crate at index 2, so a walk over gates has to expect a null.
    d->gates = {gate, nullptr, crate};
    d->chime = chime;
    d->label = label;
}

void buildDepot(Engine& e) {
    FxDirector* d = e.add<FxDirector>(*e.create("Clerk"));
    // Set after add has returned, so it relies on onStart running later than the builder.
    d->lead = true;
    d->title = "Depot";
}

}  // namespace

std::vector<SceneDef> scenes() {
    // The fixtures' sources play the game's own clips, and their pictures have its looks.
    clips::useTable(game::clipTable(), game::kEngineClip);
    look::setSpriteLooks(game::interfaceLooks());
    return {{"Yard", &buildYard}, {"Depot", &buildDepot}};
}

}  // namespace coal::fixture
