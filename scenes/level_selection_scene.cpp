// Build index 3: thirteen level cards on seven pages laid side by side, one page width apart,
// on a board that shows only the page in front, with the page buttons either side of it.
#include <string>

#include "frontend/level_selection.h"
#include "levels/game_manager.h"
#include "scenes/scene_parts.h"
#include "scenes/scenes.h"

namespace coal::game {

namespace {

constexpr int kLevels = 13;
constexpr int kPages = 7;
constexpr int kPerPage = 2;  // the last page holds the thirteenth level alone
constexpr Colour kInkDark{0.17f, 0.10f, 0.02f, 1};

// A page's dots under its cards, its own lit, so the player sees where in the row it is.
void pageDots(Engine& e, SceneObject* page, int lit) {
    SceneObject* row = e.create("PageDots", page);
    place(row, {0.5f, 0}, {0, 48}, {7 * 44, 30});
    for (int d = 0; d < kPages; ++d) {
        SceneObject* dot = e.create("PageDot", row);
        place(dot, {0, 0.5f}, {22.0f + 44.0f * static_cast<float>(d), 0});
        dot->addImage(d == lit ? "page_dot_on" : "page_dot");
    }
}

}  // namespace

void buildLevelSelectionScene(Engine& e) {
    SceneObject* canvas = e.create("Level Selection");
    canvas->addRect({0, 0});
    auto* sel = e.add<LevelSelection>(*canvas);

    uiBackdrop(e, canvas);
    uiLabel(e, canvas, "Title", "SELECT LEVEL", {0, 440}, {1400, 130}, 96, kTitleColour);

    // The board clips its pages; each page covers the board and slides by its own position.
    SceneObject* pages = e.create("Pages", canvas);
    pages->addRect({0, -20});
    pages->addImage("page_board");
    ObjRef* menus[kPages] = {&sel->menu1, &sel->menu2, &sel->menu3, &sel->menu4,
                             &sel->menu5, &sel->menu6, &sel->menu7};
    SceneObject* page[kPages];
    for (int p = 0; p < kPages; ++p) {
        page[p] = e.create("Menu" + std::to_string(p + 1), pages);
        page[p]->addRect().stretch();
        page[p]->position = {LevelSelection::kPageSpacing * static_cast<float>(p), 0, 0};
        *menus[p] = page[p];
    }

    sel->levels.resize(kLevels);
    for (int i = 0; i < kLevels; ++i) {
        const int p = i / kPerPage, slot = i % kPerPage;
        const bool alone = p == kPages - 1;
        SceneObject* lvl = e.create("Level" + std::to_string(i + 1), page[p]);
        lvl->addRect({alone ? 0.0f : (slot == 0 ? -330.0f : 330.0f), 25});
        lvl->addImage("level_button");
        Button& b = lvl->addButton();
        b.click = Engine::bindingTo(*sel, "levelSelected", i);
        b.interactable = false;  // opened at start up to the stored progress
        // Child 0: the number, with the level's task under it; child 1: the lock, over both.
        SceneObject* label = e.create("Number", lvl);
        label->addRect({0, 20}).stretch();
        Text& number = label->addText(std::to_string(i + 1));
        number.size = 230;
        number.colour = kInkDark;
        SceneObject* goal = uiLabel(e, label, "Goal", levelObjective(i), {0, 40}, {480, 150}, 34,
                                    {0.30f, 0.17f, 0.03f, 1});
        place(goal, {0.5f, 0}, {0, 30}, {480, 150}, {0.5f, 0});
        SceneObject* lock = e.create("Lock", lvl);  // child 1: the lock icon
        lock->addImage("lock");
        sel->levels.set(static_cast<size_t>(i), lvl);
    }
    for (int p = 0; p < kPages; ++p)
        pageDots(e, page[p], p);

    SceneObject* next = e.create("NextBtn", canvas);
    next->addImage("page_next");
    next->addRect({830, -20});
    next->addButton().click = Engine::bindingTo(*sel, "OnClick_NextMenu");
    sel->nextMenubtn = next;

    SceneObject* previous = e.create("PreviousBtn", canvas);
    previous->addImage("page_prev");
    previous->addRect({-830, -20});
    Button& prevButton = previous->addButton();
    prevButton.click = Engine::bindingTo(*sel, "OnClick_PreviousMenuBtn");
    prevButton.interactable = false;  // nothing before the first page
    sel->previousMenuBtn = previous;

    // Back to the main menu, top left, where a level has its pause button.
    SceneObject* back = e.create("BackBtn", canvas);
    back->addImage("btn_back");
    back->addRect({-860, 440});
    Button& backButton = back->addButton();
    backButton.click = Engine::bindingTo(*sel, "OnClick_Back");
    backButton.role = ButtonRole::Close;  // Escape and the back gesture press it

    SceneObject* btnTap = e.create("BtnTap", canvas);
    btnTap->addSound("button_click");
    sel->btnTap = btnTap;
    SceneObject* levelTap = e.create("LevelTap", canvas);
    levelTap->addSound("level_click");
    sel->levelTap = levelTap;
}

}  // namespace coal::game
