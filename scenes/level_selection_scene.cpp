// Build index 3: thirteen level buttons on seven pages laid side by side, one page width apart,
// with the page buttons on top.
#include <string>

#include "frontend/level_selection.h"
#include "scenes/scenes.h"

namespace coal::game {

void buildLevelSelectionScene(Engine& e) {
    constexpr int kLevels = 13;
    constexpr int kPages = 7;
    constexpr int kPerPage = 2;  // the last page holds the thirteenth level alone

    SceneObject* canvas = e.create("Level Selection");
    canvas->addRect({0, 0});
    auto* sel = e.add<LevelSelection>(*canvas);

    SceneObject* title = e.create("Title", canvas);
    title->addText("Select level");
    title->addRect({0, 420});

    SceneObject* pages = e.create("Pages", canvas);
    ObjRef* menus[kPages] = {&sel->menu1, &sel->menu2, &sel->menu3, &sel->menu4,
                             &sel->menu5, &sel->menu6, &sel->menu7};
    SceneObject* page[kPages];
    for (int p = 0; p < kPages; ++p) {
        page[p] = e.create("Menu" + std::to_string(p + 1), pages);
        page[p]->position = {LevelSelection::kPageSpacing * static_cast<float>(p), 0, 0};
        *menus[p] = page[p];
    }

    sel->levels.resize(kLevels);
    for (int i = 0; i < kLevels; ++i) {
        const int slot = i % kPerPage;
        SceneObject* lvl = e.create("Level" + std::to_string(i + 1), page[i / kPerPage]);
        lvl->position = {slot == 0 ? -300.0f : 300.0f, 0, 0};
        lvl->addImage("level_button");
        Button& b = lvl->addButton();
        b.click = Engine::bindingTo(*sel, "levelSelected", i);
        b.interactable = false;  // opened at start up to the stored progress
        SceneObject* label = e.create("Number", lvl);
        label->addText(std::to_string(i + 1));
        SceneObject* lock = e.create("Lock", lvl);  // child 1: the lock icon
        lock->addImage("lock");
        sel->levels.set(static_cast<size_t>(i), lvl);
    }

    SceneObject* next = e.create("NextBtn", canvas);
    next->addImage("arrow_right");
    next->addRect({860, 0});
    next->addButton().click = Engine::bindingTo(*sel, "OnClick_NextMenu");
    sel->nextMenubtn = next;

    SceneObject* previous = e.create("PreviousBtn", canvas);
    previous->addImage("arrow_left");
    previous->addRect({-860, 0});
    Button& prevButton = previous->addButton();
    prevButton.click = Engine::bindingTo(*sel, "OnClick_PreviousMenuBtn");
    prevButton.interactable = false;  // nothing before the first page
    sel->previousMenuBtn = previous;

    SceneObject* btnTap = e.create("BtnTap", canvas);
    btnTap->addSound("button_click");
    sel->btnTap = btnTap;
    SceneObject* levelTap = e.create("LevelTap", canvas);
    levelTap->addSound("level_click");
    sel->levelTap = levelTap;
}

}  // namespace coal::game
