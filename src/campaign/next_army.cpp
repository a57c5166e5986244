/*
 * Walks the current player's movable armies one at a time, from a map button or a key. Both routes
 * end in SelectNext, which asks ArmiesThatCanMove for a fresh list, swaps the selection and moves
 * the camera. Update refreshes the button and its note every frame, so they follow armies that
 * spend their move elsewhere. BuildNextArmyButton must have set GM first, since without it nothing
 * counts as movable.
 */
#include "campaign/next_army.h"

#include <algorithm>

#include "campaign/army.h"
#include "campaign/camera_drag.h"
#include "campaign/game_master.h"
#include "campaign/idle_warning.h"
#include "campaign/scene_parts.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace campaign {

using platform::Color;
using platform::GameObject;

namespace {
constexpr Color kGreyed{0.5f, 0.5f, 0.5f, 0.8f};
constexpr Color kText = platform::palette::kCream;
}  // namespace

std::vector<Army*> ArmiesThatCanMove(const GameMaster& gm) {
    std::vector<Army*> out;
    for (auto* a : gm.scene().FindObjectsOfType<Army>())
        if (a->PlayerOwn == gm.Player && !a->IsMadeHisMove && !a->IsMove && !a->IsDead()) out.push_back(a);
    // SelectNext takes the first serial above the current one, which is the nearest only because
    // this list is ascending.
    std::sort(out.begin(), out.end(),
              [](const Army* a, const Army* b) { return a->Serial() < b->Serial(); });
    return out;
}

bool NextArmy::AnyLeft() const { return GM && !ArmiesThatCanMove(*GM).empty(); }

// With serials 2, 5 and 9 left, a current 5 leads to 9, and a current 9 finds nothing higher and
// keeps the front, 2. The current army need not be in the list: a spent 6 also leads to 9.
Army* NextArmy::SelectNext() {
    if (!GM || GM->IsGameOver || GM->IsSliderOpen) return nullptr;
    const auto left = ArmiesThatCanMove(*GM);
    if (left.empty()) return nullptr;
    Army* current = GM->Selection().CurrentArmy;
    Army* next = left.front();
    if (current)
        for (Army* a : left)
            if (a->Serial() > current->Serial()) {
                next = a;
                break;
            }
    GM->DestroyAllLine();
    GM->ResetProvince();
    if (current && current != next) current->Unselected();
    next->Select();
    if (auto* drag = scene().FindObjectOfType<CameraDrag>(); drag && drag->mycamera) {
        GameObject& cam = drag->mycamera->gameObject();
        const auto p = next->gameObject().Position();
        // Only x and y come from the army; the camera keeps its own z.
        cam.SetPosition({p.x, p.y, cam.Position().z});
        drag->LevelOffCamera();
    }
    Refresh();
    return next;
}

void NextArmy::Refresh() {
    const bool any = AnyLeft();
    if (Button) Button->interactable = any;
    if (Look) Look->color = any ? Color::White() : kGreyed;
    if (AllMoved) AllMoved->SetActive(!any);
}

void NextArmy::Update(float /*dt*/) {
    // Tab works only in player 1's turn and not under the idle warning; the button's click skips
    // both tests.
    if (GM && GM->Player == 1 && engine().Input().KeyPressed(platform::Key::Tab) && !IdleWarningShown(scene()))
        SelectNext();
    Refresh();
}

NextArmy& BuildNextArmyButton(GameObject& canvas, GameMaster& gm) {
    GameObject& root = parts::Child(canvas, "NextArmy");
    auto& look = parts::AddImage(root, "ui/next_army", {-236, -50}, {150, 150});
    look.anchorMin = look.anchorMax = {1, 1};
    look.pivot = {1, 1};
    auto& button = root.AddComponent<platform::Button>();
    auto& next = root.AddComponent<NextArmy>();
    next.GM = &gm;
    next.Button = &button;
    next.Look = &look;
    NextArmy* np = &next;
    button.onClick.push_back([np] { np->SelectNext(); });

    // Above the button, over the map.
    GameObject& note = parts::Child(canvas, "AllArmiesMoved");
    // Centred over the button: its right edge is at -236 and it is 150 wide, so its middle is at
    // -311. The button's top is 200 above the screen's bottom edge, which leaves a gap of 12.
    auto& plate = parts::AddImage(note, "ui/badge", {-311, -212}, {360, 52});
    plate.anchorMin = plate.anchorMax = {1, 1};
    plate.pivot = {0.5f, 1};
    auto& text = parts::AddLabel(parts::Child(note, "Text"), 24, kText, {0, 0}, {346, 40});
    text.text = "All armies have moved";
    note.SetActive(false);
    next.AllMoved = &note;

    // Out of reach with the end-turn control while the computer players move.
    gm.EditParts().EndTurnFlagOffList.push_back(&root);
    gm.EditParts().EndTurnFlagOffList.push_back(&note);
    return next;
}

}  // namespace campaign
