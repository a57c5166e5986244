/*
 * Reads the current scene and records the state of its menus in the JSON object it is given,
 * changing nothing in the game. AddMenusToDump looks up the component behind each section, and the
 * helpers Shown, Menu and Boxes turn object pointers and lists into values. What is absent shows
 * up in two ways: "menu" becomes null, while the sections for the level manager, the campaign and
 * the exchange leave their keys out.
 */
#include "frontend/menu_dump.h"

#include "campaign/army.h"
#include "campaign/change_menu.h"
#include "campaign/game_master.h"
#include "frontend/level_manager.h"
#include "frontend/start_scene.h"
#include "platform/ui.h"

namespace frontend {

using nlohmann::json;

namespace {

// A null object counts as hidden, so callers can pass optional parts without checking them first.
bool Shown(const platform::GameObject* o) { return o && o->ActiveInHierarchy(); }

json Menu(platform::Scene& scene) {
    const auto* b = scene.FindObjectOfType<Buttons>(true);
    if (!b) return nullptr;
    // Stays -1 when no map picture is shown. The loop does not stop at a match, so with several
    // shown the last index wins.
    int mapShown = -1;
    for (size_t i = 0; i < b->MapList.size(); ++i)
        if (Shown(b->MapList[i])) mapShown = static_cast<int>(i);
    json flags = json::array();
    for (const auto* f : scene.FindObjectsOfType<FlagButton>(true))
        flags.push_back({{"color", f->MyColor}, {"scale", f->gameObject().localScale.x}});
    // Needs both the canvas and the first entry of GOautors visible; an empty list passes null and
    // so reads as not shown.
    return {{"shown", Shown(b->MenuCanvas) && Shown(b->GOautors.empty() ? nullptr : b->GOautors.front())},
            {"continueShown", Shown(b->ContinueButton)},
            {"mapChoiceOpen", Shown(b->ChangeMapMenu)},
            {"mapShown", mapShown},
            {"flags", std::move(flags)},
            {"creditsOpen", Shown(b->AutorsMain)},
            {"replaceQuestion", b->IsAskingToReplace() && Shown(b->ReplaceQuestion) && b->TextReplaceQuestion
                                    ? json(b->TextReplaceQuestion->text)
                                    : json(nullptr)},
            {"saveError", b->TextSaveError && Shown(&b->TextSaveError->gameObject()) ? json(b->TextSaveError->text)
                                                                                     : json(nullptr)},
            {"version", b->TextVersion ? json(b->TextVersion->text) : json(nullptr)}};
}

// Tests the box's own active flag, not its parents', so boxes can be listed while the menu around
// them is closed. Skipped boxes leave no gap: a position in the output is not a position in
// `list`.
json Boxes(const std::vector<campaign::BoxValueSetter*>& list) {
    json out = json::array();
    for (const auto* box : list)
        if (box && box->gameObject().ActiveSelf())
            out.push_back({{"type", box->Index}, {"value", box->Value}, {"selected", box->IsSelected}});
    return out;
}

}  // namespace

void AddMenusToDump(platform::Engine& engine, json& d) {
    platform::Scene* scene = engine.CurrentScene();
    // Written before the early return, so a dump without a scene still says so with null.
    d["scene"] = scene ? json(scene->Name()) : json(nullptr);
    if (!scene) return;
    if (const auto* lm = scene->FindObjectOfType<LevelManager>())
        d["levelManager"] = {{"stateGame", lm->StateGame},
                             {"map", lm->MapInx},
                             {"color", lm->ColorInx},
                             {"loading", lm->IsLoading()},
                             {"loadScreenShown", Shown(lm->_loadCanvas)},
                             {"bar", lm->_sliderBar ? json(lm->_sliderBar->value) : json(nullptr)}};
    d["menu"] = Menu(*scene);
    const auto* gm = scene->FindObjectOfType<campaign::GameMaster>(true);
    if (gm) {
        // "open" is the campaign's own flag and "shown" the visibility of the object, so a
        // disagreement between them can be seen in the dump.
        d["tutorial"] = {{"open", gm->IsTutorial},
                         {"shown", Shown(gm->Parts().Tutorial)},
                         {"page", gm->TutorialPage()},
                         {"pageButton", gm->Parts().TutorialNextButtonText ? json(gm->Parts().TutorialNextButtonText->text) : json(nullptr)}};
        json figures = json::array();
        // A missing label adds null rather than being skipped, which keeps the figures at their
        // positions in TextGameOver.
        for (const auto* l : gm->Parts().TextGameOver) figures.push_back(l ? json(l->text) : json(nullptr));
        d["gameOverScreen"] = {{"win", Shown(gm->Parts().Win)}, {"loose", Shown(gm->Parts().Loose)}, {"figures", std::move(figures)}};
    }
    if (const auto* cm = scene->FindObjectOfType<campaign::ChangeMenu>(true)) {
        d["exchange"] = {{"open", cm->IsOpen()},
                         {"current", cm->CurrentArmy ? json(cm->CurrentArmy->gameObject().name) : json(nullptr)},
                         {"target", cm->TargetArmy ? json(cm->TargetArmy->gameObject().name) : json(nullptr)},
                         {"left", cm->_strenghtA1},
                         {"right", cm->_strenghtA2},
                         {"twoLords", cm->IsTwoLords},
                         {"currentBoxes", Boxes(cm->ListCurrentBox)},
                         {"targetBoxes", Boxes(cm->ListTargetkBox)},
                         {"transfer", cm->ArmyTransfer}};
    }
}

}  // namespace frontend
