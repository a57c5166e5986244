/*
 * Stands between a request to end the turn and GameMaster::EndTurn, and asks first when the human
 * player still has armies able to move. The free functions look up the scene's IdleWarning and
 * pass the call on. RequestEndTurn either ends the turn at once or opens the dialog, whose buttons
 * and keys lead to Confirm or Back. AskedTurn keeps the question to once per NumTurn.
 * BuildIdleWarning has to connect the controller and the dialog before any of this works.
 */
#include "campaign/idle_warning.h"

#include <fmt/format.h>

#include "campaign/game_master.h"
#include "campaign/next_army.h"
#include "campaign/scene_parts.h"
#include "campaign/side_menu.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace campaign {

using platform::Color;
using platform::GameObject;

namespace {
using platform::palette::kInk;
constexpr Color kLight = platform::palette::kCream;
constexpr Color kVeil = platform::palette::Veil(0.45f);

// Returns the button with no action attached; the caller adds its own to onClick.
platform::Button& AddDialogButton(GameObject& parent, const char* name, const char* art, const char* caption,
                                  platform::Vec2 pos, Color textColor) {
    GameObject& o = parts::Child(parent, name);
    parts::AddImage(o, art, pos, {320, 130});
    auto& label = parts::AddLabel(parts::Child(o, "Text"), 40, textColor, {0, 0}, {300, 60});
    label.text = caption;
    return o.AddComponent<platform::Button>();
}
}  // namespace

std::string IdleWarning::Question(int idle) {
    if (idle == 1) return "1 army can still move. End the turn?";
    return fmt::format("{} armies can still move. End the turn?", idle);
}

bool IdleWarning::IsShown() const { return Dialog && Dialog->ActiveSelf(); }

void IdleWarning::RequestEndTurn() {
    if (!GM) return;
    // This test has to come before the AskedTurn check: an open dialog means the turn was already
    // asked about, so that check would end the turn and leave the dialog on screen. Confirm hides
    // it first.
    if (IsShown()) {
        Confirm();
        return;
    }
    // Armies are counted only in player 1's turn, outside the tutorial and before the game is
    // over. In other cases the count is 0 and the request goes straight to EndTurn.
    const int idle = GM->Player == 1 && !GM->IsGameOver && !GM->IsTutorial ? static_cast<int>(ArmiesThatCanMove(*GM).size()) : 0;
    if (!Enabled || idle == 0 || AskedTurn == GM->NumTurn) {
        GM->EndTurn();
        return;
    }
    // Noted when the question opens, not when it is answered, so Back uses it up too. Asked in
    // turn 4 and sent back, the player ends turn 4 with the next request, and turn 5 can ask
    // again.
    AskedTurn = GM->NumTurn;
    if (GM->IsSliderOpen && GM->Parts()._sliderMenu) GM->Parts()._sliderMenu->ShowHideMenu();
    if (Text) Text->text = Question(idle);
    if (Dialog) Dialog->SetActive(true);
}

void IdleWarning::Confirm() {
    if (Dialog) Dialog->SetActive(false);
    if (GM) GM->EndTurn();
}

// AskedTurn stays as it is, so the next request in this turn ends it without a question.
void IdleWarning::Back() {
    if (Dialog) Dialog->SetActive(false);
}

void IdleWarning::SetEnabled(bool on) {
    Enabled = on;
    if (SwitchLook) SwitchLook->sprite = on ? "ui/idle_warning_on" : "ui/idle_warning_off";
    // Switching off while the question is open closes it without ending the turn.
    if (!on) Back();
}

void IdleWarning::Update(float /*dt*/) {
    if (!IsShown()) return;
    const auto& input = engine().Input();
    // Escape is tested first, so if both keys go down in one frame the turn goes on.
    if (input.KeyPressed(platform::Key::Escape)) Back();
    else if (input.KeyPressed(platform::Key::Enter)) Confirm();
}

void RequestEndTurn(GameMaster& gm) {
    if (auto* w = gm.scene().FindObjectOfType<IdleWarning>(true)) w->RequestEndTurn();
    else gm.EndTurn();
}

bool IdleWarningShown(const platform::Scene& scene) {
    const auto* w = scene.FindObjectOfType<IdleWarning>(true);
    return w && w->IsShown();
}

void SetIdleWarning(platform::Scene& scene, bool on) {
    if (auto* w = scene.FindObjectOfType<IdleWarning>(true)) w->SetEnabled(on);
}

IdleWarning& BuildIdleWarning(GameObject& canvas, GameMaster& gm, GameObject& sideMenuPanel) {
    GameObject& root = parts::Child(canvas, "IdleWarning");
    root.AddComponent<platform::UIElement>().Stretch();
    // The component sits on the root, not on the dialog, so hiding the dialog does not deactivate
    // the object that carries it.
    auto& warning = root.AddComponent<IdleWarning>();
    warning.GM = &gm;

    // The dialog: a veil over everything (nothing under it is pressed), the question, two buttons.
    GameObject& dialog = parts::Child(root, "IdleWarningDialog");
    platform::parts::AddVeil(dialog, kVeil);
    GameObject& box = parts::Child(dialog, "Box");
    parts::AddImage(box, "ui/panel", {0, 0}, {1120, 420});
    auto& text = parts::AddLabel(parts::Child(box, "Question"), 44, kInk, {0, -70}, {1020, 110});
    warning.Text = &text;
    IdleWarning* wp = &warning;
    AddDialogButton(box, "IdleEndTurn", "menus/dialog_confirm", "End turn", {-190, 90}, kLight)
        .onClick.push_back([wp] { wp->Confirm(); });
    AddDialogButton(box, "IdleBack", "menus/dialog_back", "Back", {190, 90}, kInk)
        .onClick.push_back([wp] { wp->Back(); });
    dialog.SetActive(false);
    warning.Dialog = &dialog;

    // The switch in the side menu's header, left of the treasury.
    if (GameObject* header = sideMenuPanel.Find("Header")) {
        GameObject& sw = parts::Child(*header, "IdleWarningSwitch");
        // The first picture has to agree with the initial value of Enabled, which is true, since
        // SetEnabled is what changes it later.
        auto& look = parts::AddImage(sw, "ui/idle_warning_on", {-600, 0}, {96, 96});
        look.anchorMin = look.anchorMax = {1, 0.5f};
        look.pivot = {1, 0.5f};
        sw.AddComponent<platform::Button>().onClick.push_back([wp] { wp->SetEnabled(!wp->Enabled); });
        // Both pieces are placed from the header's right edge. The switch covers -696 to -600, and
        // the caption ends at -706, leaving a gap of 10.
        auto& caption = parts::AddLabel(parts::Child(*header, "IdleWarningCaption"), 28, kInk, {-706, 0}, {200, 80}, 1);
        caption.anchorMin = caption.anchorMax = {1, 0.5f};
        caption.pivot = {1, 0.5f};
        caption.text = "Idle warning";
        warning.SwitchLook = &look;
    }
    return warning;
}

}  // namespace campaign
